/*
 * Gives each picture test its own 160 by 120 window, renderer and active scene, with helpers to
 * fill the scene and read the result. A test adds a camera and objects, calls frame() to draw and
 * capture, picks pixels with at() and compares them with near(). Captured rows run from the bottom
 * up while tests count from the top, so at() turns row 0 into stored row 119.
 */
#pragma once
// An offscreen window and GL renderer for picture tests, and a small scene builder.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"

class GlFixture : public ::testing::Test {
 protected:
  static constexpr int kW = 160, kH = 120;

  void SetUp() override {
    // The final 0 keeps a driver already set in the environment. This has to come before the
    // window opens, when SDL picks its driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Engine::get().reset();
    std::string error;
    auto window = engine::Window::open({"test", kW, kH, false, false}, error);
    ASSERT_TRUE(window) << error;
    renderer = engine::GlRenderer::create(std::move(window), error);
    ASSERT_TRUE(renderer) << error;
    renderer->setPacing(false);
    // Full render scale, no multisampling and a draw distance of 1000; a test that needs other
    // settings replaces them afterwards.
    renderer->setQuality({1.f, 0, 1000.f});
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("test"));
    scene = engine::Engine::get().activeScene();
  }
  void TearDown() override {
    // The scene goes while the renderer still exists, so scene objects never outlive it.
    engine::Engine::get().scenes().clear();
    renderer.reset();
  }

  engine::Camera& addCamera(engine::Vec3 pos = {0, 0, 0}, engine::Color clear = {0, 0, 1, 1}) {
    auto& o = scene->createObject("Camera");
    o.transform().setPosition(pos);
    auto& c = o.addComponent<engine::Camera>();
    c.clearMode = engine::ClearMode::color;
    c.clearColor = clear;
    return c;
  }
  static std::shared_ptr<engine::Material> flat(engine::Color c) {
    auto m = std::make_shared<engine::Material>();
    m->color = c;
    // Unlit, so the picture shows exactly this colour whatever lights the scene has.
    m->unlit = true;
    return m;
  }
  engine::MeshRenderer& addBox(engine::Vec3 pos, std::shared_ptr<engine::Material> m, engine::Vec3 scale = {1, 1, 1}) {
    auto& o = scene->createObject("Box");
    o.transform().setPosition(pos);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::box();
    r.materials = {std::move(m)};
    return r;
  }
  // Renders one frame and returns the picture (bottom row first).
  std::shared_ptr<engine::Texture> frame(const engine::UiDrawList* ui = nullptr) {
    scene->finishCreation();
    renderer->render(*scene);
    // The UI list goes in after the cameras and before endFrame, so it lies on top of their
    // picture in the same frame.
    if (ui) renderer->submitUi(*ui);
    renderer->endFrame();
    return renderer->capture();
  }
  // Pixel with the origin at the top-left, as on screen.
  static engine::Rgba8 at(const engine::Texture& t, int x, int yTop) { return t.pixel(x, t.height() - 1 - yTop); }

  std::unique_ptr<engine::GlRenderer> renderer;
  // Not owned: the scene manager holds the scene.
  engine::Scene* scene = nullptr;
};

// Colours compared with a little room for rasteriser rounding.
inline ::testing::AssertionResult near(engine::Rgba8 got, engine::Rgba8 want, int tol = 3) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  // Alpha is not compared. With the default tolerance 252 matches 255, but 251 does not.
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
                                       << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}
