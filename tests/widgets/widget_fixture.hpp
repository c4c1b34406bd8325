/*
 * Gives each test a freshly reset engine, plus helpers that add rectangles, run a layout and read
 * the result back. The raw pointers set in SetUp refer to objects the engine holds, so they must
 * not be used after the reset in TearDown. A test usually adds widgets through rect, calls layout
 * or frame, then compares canvas-space corners with EXPECT_BOX.
 */
#pragma once
// A scene with one 1280 × 720 canvas and the widget system, for layout and pointer tests.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/font.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/widget_system.hpp"

struct WidgetFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::WidgetSystem* widgets = nullptr;
  engine::Input* input = nullptr;
  engine::Canvas* canvas = nullptr;

  void SetUp() override {
    auto& e = engine::Engine::get();
    e.reset();
    e.scenes().setActive(std::make_unique<engine::Scene>("widgets"));
    scene = e.activeScene();
    input = &e.addSystem(std::make_unique<engine::Input>(false));
    widgets = &e.addSystem(std::make_unique<engine::WidgetSystem>());
    widgets->setScreenSize({1280.f, 720.f});
    // Someone takes the draw list, so frames build it (with nobody to draw it they would not).
    widgets->setSubmit([](const engine::UiDrawList&) {});
    std::string err;
    auto font = engine::Font::load(std::string(STOPLINE_DATA_DIR) + "/fonts/DejaVuSans.ttf", &err);
    // A fatal failure here ends SetUp with canvas still null; GoogleTest then skips the test body
    // but still runs TearDown.
    ASSERT_TRUE(font) << err;
    widgets->setFont(font);
    auto& root = scene->createObject("Canvas");
    canvas = &root.addComponent<engine::Canvas>();
  }
  void TearDown() override { engine::Engine::get().reset(); }

  // A rectangle under `parent` (the canvas when null).
  engine::LayoutRect& rect(const std::string& name, engine::Vec2 size, engine::SceneObject* parent = nullptr,
                           engine::Vec2 anchor = {0.5f, 0.5f}, engine::Vec2 pivot = {0.5f, 0.5f},
                           engine::Vec2 pos = {0.f, 0.f}) {
    auto& o = scene->createObject(name, parent ? &parent->transform() : &canvas->transform());
    auto& r = o.addComponent<engine::LayoutRect>();
    r.size = size;
    // Both anchors share one point. With anchor and pivot {0, 0}, size {200, 100} and no offset,
    // the rectangle fills the canvas's lower-left corner.
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    return r;
  }
  // Canvas-space box of a rectangle: x0, y0, x1, y1.
  static engine::Vec4 box(const engine::LayoutRect& r) {
    engine::Vec2 c[4];
    r.canvasCorners(c);
    // Taking the extremes of all four corners makes the result independent of their order; a
    // rotated rectangle yields its enclosing box.
    engine::Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    engine::Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return {lo.x, lo.y, hi.x, hi.y};
  }
  // Builds the widgets directly, without running an engine frame as frame() does.
  void layout() { widgets->build(*scene); }
  void frame(double dt = 1.0 / 60.0) { engine::Engine::get().frame(dt); }
  void pointer(engine::PointerEvent::Kind k, engine::Vec2 px, int id = engine::kMousePointer) {
    input->queuePointer({k, id, px});
  }
};

// A macro rather than a function, so failures report the calling test's line. The box is computed
// once, and do/while keeps the checks a single statement.
#define EXPECT_BOX(r, x0, y0, x1, y1)                                  \
  do {                                                                 \
    const engine::Vec4 b_ = WidgetFixture::box(r);                     \
    EXPECT_NEAR(b_.x, x0, 1e-3f);                                      \
    EXPECT_NEAR(b_.y, y0, 1e-3f);                                      \
    EXPECT_NEAR(b_.z, x1, 1e-3f);                                      \
    EXPECT_NEAR(b_.w, y1, 1e-3f);                                      \
  } while (0)
