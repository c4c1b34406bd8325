// The keyboard hands: keys only, no faster than a player decides, and late by a
// player's reaction; what they hold still comes out as the wanted steering.
#include <gtest/gtest.h>

#include "app/autopilot_keys.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input.hpp"

using namespace engine;

namespace {

struct KeyHandsTest : ::testing::Test {
  Input* input = nullptr;
  void SetUp() override {
    Engine::get().reset();
    input = &Engine::get().addSystem(std::make_unique<Input>(false));
    input->keyAxis(true).riseRate = 2.f;
    input->keyAxis(true).fallRate = 4.f;
  }
  void TearDown() override { Engine::get().reset(); }
};

TEST_F(KeyHandsTest, KeysOnlyDecidedNoFasterThanAPlayerAndLate) {
  ScriptedInput in(*input);
  KeyboardHands hands(2.f, 4.f, 2.5f, 5.f);
  const double dt = 0.02;
  double lastChange = -1.0, firstRight = -1.0;
  std::array<bool, 4> before{};
  float sum = 0.f;
  int n = 0;
  for (int i = 0; i < 500; ++i) {
    const double t = i * dt;
    const float want = t < 1.0 ? 0.f : 0.5f;  // straight, then a steady bend
    hands.drive(in, want, 0.f, t);
    Engine::get().frame(dt);
    EXPECT_EQ(input->axis("Vertical"), 0.f);
    if (hands.held() != before) {
      if (lastChange >= 0.0) { EXPECT_GE(t - lastChange, 0.15 - 1e-6) << "keys changed again at " << t << " s"; }
      lastChange = t;
      before = hands.held();
    }
    if (firstRight < 0.0 && input->held(Key::Right)) firstRight = t;
    if (t > 4.0) sum += input->axis("Horizontal"), ++n;
  }
  EXPECT_GE(firstRight, 1.0 + 0.2 - 1e-6) << "the bend was seen before it came";
  EXPECT_LT(firstRight, 1.0 + 0.2 + 0.15 + 0.05) << "reacted later than a player";
  EXPECT_FALSE(input->held(Key::Left));
  // Pressing and letting go, the held-in share of the axis comes out near the wanted one.
  EXPECT_NEAR(sum / float(n), 0.5f, 0.12f);
}

TEST_F(KeyHandsTest, SwitchesArePressedOnceAndLate) {
  ScriptedInput in(*input);
  KeyboardHands hands(2.f, 4.f, 2.5f, 5.f);
  int doorPresses = 0;
  bool pressedAt0 = false;
  for (int i = 0; i < 30; ++i) {
    const double t = i * 0.02;
    hands.drive(in, 0.f, 0.f, t);
    if (hands.pressDoors(in, t)) ++doorPresses;  // asked every frame, as a stuck loop would
    Engine::get().frame(0.02);
    if (i < 9 && input->pressed(Key::D)) pressedAt0 = true;
  }
  EXPECT_EQ(doorPresses, 1);
  EXPECT_FALSE(pressedAt0) << "pressed before a player could react";
}

}  // namespace
