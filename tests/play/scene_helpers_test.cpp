/*
 * Checks small scene helpers: layer assignment, constant rotation, the frame time readout, and
 * platform and build checks. Each test adds a helper to an object in a new scene and then steps
 * the engine frame by frame or calls static functions directly.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "ui/device_platform.hpp"
#include "ui/fps_display.hpp"
#include "ui/hide_on_build.hpp"
#include "ui/rotate_object.hpp"
#include "ui/set_layer.hpp"

using namespace engine;

namespace {
struct HelperTest : ::testing::Test {
  Scene* scene = nullptr;
  void SetUp() override {
    Engine::get().reset();
    Engine::get().scenes().setActive(std::make_unique<Scene>("helpers"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override { Engine::get().reset(); }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) Engine::get().frame(0.02);
  }
};
}  // namespace

TEST_F(HelperTest, SetLayerMovesDirectChildrenOnlyAndIgnoresUnknownNames) {
  Engine::get().layers().define(8, "MiniMap");
  auto& root = scene->createObject("Root");
  auto& child = scene->createObject("Child", &root.transform());
  auto& grandchild = scene->createObject("Grandchild", &child.transform());
  auto& s = root.addComponent<SetLayer>();
  s.layerName = "MiniMap";
  s.changeChildren = true;
  auto& other = scene->createObject("Other");
  // Layer 3 differs from the default 0, so a fallback to the default for an unknown name would be
  // noticed.
  other.setLayer(3);
  other.addComponent<SetLayer>().layerName = "NoSuchLayer";
  run(0.02);
  EXPECT_EQ(root.layer(), 8);
  EXPECT_EQ(child.layer(), 8);
  EXPECT_EQ(grandchild.layer(), 0);
  EXPECT_EQ(other.layer(), 3);
}

// The yaw object covers 90 x 2 x 1 s = 180 degrees in 50 frames. The pitch goes to 120 degrees
// because Euler angles read back from a rotation fold over at 90, which would break a spin built
// on them.
TEST_F(HelperTest, RotateObjectTurnsAtAxesTimesSpeedAndKeepsTurningThroughVertical) {
  auto& yaw = scene->createObject("Yaw");
  yaw.addComponent<RotateObject>().rotationAxes = {0.f, 90.f, 0.f};  // default speed 2
  auto& pitch = scene->createObject("Pitch");
  auto& r = pitch.addComponent<RotateObject>();
  r.rotationAxes = {120.f, 0.f, 0.f};
  r.speed = 1.f;
  run(1.0);
  // 180° about the vertical axis: facing backwards.
  EXPECT_NEAR(glm::dot(yaw.transform().forward(), Vec3(0.f, 0.f, -1.f)), 1.f, 1e-4f);
  // 120° of pitch, past straight down: the spin did not turn back at 90°.
  const Vec3 expected = quatFromEuler({120.f, 0.f, 0.f}) * kForward;
  EXPECT_NEAR(glm::dot(pitch.transform().forward(), expected), 1.f, 1e-4f);

  Engine::get().clock().setTimeScale(0.f);  // paused: stands still
  const Quat held = yaw.transform().rotation();
  for (int i = 0; i < 10; ++i) Engine::get().frame(0.02);
  EXPECT_EQ(yaw.transform().rotation(), held);
}

TEST_F(HelperTest, FrameTimeReadoutSmoothsTowardsTheFrameTime) {
  EXPECT_EQ(FPSDisplay::readout(1.f / 60.f), "16.7 ms (60 fps)");
  EXPECT_EQ(FPSDisplay::readout(0.05f), "50.0 ms (20 fps)");
  // Both sizes fit two percent of the screen height cut to a whole number: 21.6 gives 21 and 14.4
  // gives 14.
  EXPECT_EQ(FPSDisplay::fontSizeFor(1080), 21);
  EXPECT_EQ(FPSDisplay::fontSizeFor(720), 14);

  auto& fps = scene->createObject("FPS").addComponent<FPSDisplay>();
  Engine::get().frame(1.0 / 60.0);
  EXPECT_LT(fps.deltaTime, 0.1f / 60.f + 1e-6f);  // starts from 0: reads too fast at first
  // If a tenth of the gap closes per frame, 81 frames leave about 0.02 percent of it, too little
  // to change the rounded text.
  for (int i = 0; i < 80; ++i) Engine::get().frame(1.0 / 60.0);
  EXPECT_EQ(FPSDisplay::readout(fps.deltaTime), "16.7 ms (60 fps)");
}

TEST_F(HelperTest, DesktopIsNotMobileAndDevelopmentBuildsKeepHelpersShown) {
  EXPECT_FALSE(DevicePlatform::IsMobile());
  auto& dev = scene->createObject("DevOnly");
  dev.addComponent<HideOnBuild>();
  // Comparing with developmentBuild instead of true lets the test hold in both kinds of build.
  EXPECT_EQ(dev.activeSelf(), HideOnBuild::developmentBuild());
}
