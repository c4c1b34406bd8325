/*
 * Tests the input layer from its smallest parts up: the key ramp and the dead zone run without an
 * engine, then the Input system runs inside one. The InputTest cases queue keys, touches and axis
 * values through a ScriptedInput, and frame() lets Input turn the queued events into state.
 * Expected axis values rest on the fixed step of 1/60 s, in which a held key moves its axis by
 * 0.05.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/input/axis.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input.hpp"

using namespace engine;

TEST(KeyAxis, RisesAndFallsSoATapIsNotFullLock) {
  KeyAxis a;  // 3 units per second each way
  a.step(false, true, 1.f / 60.f);
  EXPECT_NEAR(a.value, 0.05f, 1e-6f);
  for (int i = 0; i < 19; ++i) a.step(false, true, 1.f / 60.f);
  EXPECT_NEAR(a.value, 1.f, 1e-5f);  // a third of a second to full lock
  a.step(false, true, 1.f);
  EXPECT_FLOAT_EQ(a.value, 1.f);      // never past it
  a.step(false, false, 0.1f);
  EXPECT_NEAR(a.value, 0.7f, 1e-5f);  // released: falls back
  // From 0.7 a plain ramp of 3 × 0.1 would only come down to 0.4. The axis drops to 0 first, then
  // moves 0.3 the other way.
  a.step(true, false, 0.1f);
  EXPECT_NEAR(a.value, -0.3f, 1e-5f);  // reversing starts from rest
  a.step(true, true, 0.2f);
  EXPECT_NEAR(a.value, 0.f, 1e-5f);  // both held: back to the middle
}

TEST(GamepadAxes, DeadZoneAndRescale) {
  // What lies beyond the dead zone is stretched back to the full range: (0.525 − 0.05) / (1 −
  // 0.05) = 0.5. Input past ±1 is cut off.
  struct {
    float in, out;
  } cases[] = {{0.f, 0.f}, {0.04f, 0.f}, {-0.05f, 0.f}, {0.525f, 0.5f}, {-0.525f, -0.5f}, {1.f, 1.f}, {-1.5f, -1.f}};
  for (auto& c : cases) EXPECT_NEAR(applyDeadZone(c.in, 0.05f), c.out, 1e-5f) << c.in;
  // Stick up drives forward, triggers add throttle and brake.
  PadAxes p = padAxes(0.03f, -1.f, 0.f, 0.f, 0.05f);
  EXPECT_FLOAT_EQ(p.horizontal, 0.f);
  EXPECT_FLOAT_EQ(p.vertical, 1.f);
  // The third argument pulls down and the fourth pushes up, each after its dead zone: 0.5 − 1 =
  // −0.5.
  p = padAxes(0.f, 0.f, 1.f, 0.525f, 0.05f);
  EXPECT_NEAR(p.vertical, -0.5f, 1e-5f);
}

struct InputTest : ::testing::Test {
  Input* input = nullptr;
  void SetUp() override {
    Engine::get().reset();
    input = &Engine::get().addSystem(std::make_unique<Input>(false));
  }
  void TearDown() override { Engine::get().reset(); }
  void frame() { Engine::get().frame(1.0 / 60.0); }
};

TEST_F(InputTest, KeysAreHeldPressedAndReleasedPerFrame) {
  ScriptedInput s;
  s.pressKey(Key::D);
  s.tapKey(Key::Space);
  frame();
  EXPECT_TRUE(input->pressed(Key::D));
  EXPECT_TRUE(input->held(Key::D));
  EXPECT_TRUE(input->pressed(Key::Space));  // a tap inside one frame still counts
  EXPECT_TRUE(input->released(Key::Space));
  EXPECT_FALSE(input->held(Key::Space));
  frame();
  EXPECT_FALSE(input->pressed(Key::D));
  EXPECT_TRUE(input->held(Key::D));
  s.releaseKey(Key::D);
  frame();
  EXPECT_TRUE(input->released(Key::D));
  EXPECT_FALSE(input->held(Key::D));
  EXPECT_EQ(keyFromName("LeftShift"), Key::LeftShift);
  EXPECT_STREQ(keyName(Key::F11), "F11");
  EXPECT_FALSE(keyFromName("Nope"));
}

TEST_F(InputTest, AxesSumKeyboardHeldControlsAndScriptClamped) {
  ScriptedInput s;
  s.pressKey(Key::Right);
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_NEAR(input->axis("Horizontal"), 0.3f, 1e-4f);
  s.setAxis("Horizontal", 0.5f);
  EXPECT_NEAR(input->axis("Horizontal"), 0.8f, 1e-4f);
  int pedal = 0;
  // 0.3 from the key, 0.5 from the script and 0.6 from the pedal add up to 1.4, which is cut to 1.
  // The pedal's address identifies the entry, so the same pointer must be passed to take it out
  // again.
  input->setHeldAxis(&pedal, "Horizontal", 0.6f);
  EXPECT_FLOAT_EQ(input->axis("Horizontal"), 1.f);
  input->clearHeldAxis(&pedal);
  s.clearAxes();
  s.releaseKey(Key::Right);
  s.pressKey(Key::Down);
  frame();
  EXPECT_NEAR(input->axis("Vertical"), -0.05f, 1e-4f);
  EXPECT_NEAR(input->axis("Horizontal"), 0.25f, 1e-4f);  // falling back
  // Axes follow real time, so steering still answers while the game is paused.
  Engine::get().clock().setTimeScale(0.f);
  frame();
  EXPECT_NEAR(input->axis("Vertical"), -0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(input->axis("Other"), 0.f);
}

TEST_F(InputTest, TouchesTrackFingersUntilLifted) {
  ScriptedInput s;
  s.touch(3, PointerEvent::Kind::down, {10, 20});
  s.touch(4, PointerEvent::Kind::down, {30, 40});
  frame();
  ASSERT_EQ(input->touches().size(), 2u);
  EXPECT_TRUE(input->touches()[0].began);
  s.touch(3, PointerEvent::Kind::move, {15, 25});
  s.touch(4, PointerEvent::Kind::up, {30, 40});
  frame();
  // A lifted finger leaves the list in the frame its up event arrives, while pointerEvents holds
  // just the two events of that frame.
  ASSERT_EQ(input->touches().size(), 1u);
  EXPECT_EQ(input->touches()[0].position, Vec2(15, 25));
  EXPECT_FALSE(input->touches()[0].began);
  EXPECT_EQ(input->pointerEvents().size(), 2u);
}
