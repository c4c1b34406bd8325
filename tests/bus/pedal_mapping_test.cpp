/*
 * Feeds hand-built driver states to mapDriverInput and compares the command that comes back. A
 * table covers how one vertical axis turns into throttle or brake, depending on speed, pedal mode
 * and the control key. Steering and the hand brake have tests of their own, so the table keeps
 * both at rest.
 */
#include <gtest/gtest.h>

#include "bus/pedal_mapping.hpp"

namespace {
// The initialiser fills DriverState by position, so reordering its members would silently change
// what the rows mean.
struct Case {
  const char* what;
  DriverState in;
  float throttle, brake;
};
}  // namespace

// The same axis gives different results with speed: -0.6 at 5 forward gives brake 0.6, but at
// standstill it gives throttle -0.6, which is reverse.
TEST(PedalMapping, ContinuousAndTwoPedalModes) {
  //                                  steer vert  speed  hb    cont   ctrl
  const Case cases[] = {
      {"rolling forward, accelerator", {0, 0.8f, 5.f, false, true, false}, 0.8f, 0.f},
      {"rolling forward, brake pedal", {0, -0.6f, 5.f, false, true, false}, 0.f, 0.6f},
      {"standing, brake pedal reverses", {0, -0.6f, 0.f, false, true, false}, -0.6f, 0.f},
      {"standing, light brake pedal reverses", {0, -0.3f, 0.f, false, true, false}, -0.3f, 0.f},
      {"standing, tiny reverse is ignored", {0, -0.05f, 0.f, false, true, false}, 0.f, 0.f},
      {"standing, accelerator drives", {0, 0.7f, 0.f, false, true, false}, 0.7f, 0.f},
      {"rolling back fast, accelerator brakes", {0, 0.7f, -0.5f, false, true, false}, 0.f, 0.7f},
      {"rolling back slowly, accelerator drives", {0, 0.7f, -0.05f, false, true, false}, 0.7f, 0.f},
      {"rolling back, brake pedal keeps reversing", {0, -1.f, -3.f, false, true, false}, -1.f, 0.f},
      {"nothing pressed", {0, 0.f, 2.f, false, true, false}, 0.f, 0.f},
      {"two pedals: accelerator", {0, 0.5f, -3.f, false, false, false}, 0.5f, 0.f},
      {"two pedals: brake pedal brakes", {0, -0.5f, 0.f, false, false, false}, 0.f, 0.5f},
      {"two pedals, control held: reverse", {0, -0.5f, 3.f, false, false, true}, -0.5f, 0.f},
      {"two pedals, control held: accelerator does nothing", {0, 0.9f, 3.f, false, false, true}, 0.f, 0.f},
      {"axis beyond range is clamped", {0, 1.7f, 0.f, false, true, false}, 1.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverCommand out = mapDriverInput(c.in);
    EXPECT_FLOAT_EQ(out.throttle, c.throttle);
    EXPECT_FLOAT_EQ(out.brake, c.brake);
    // No row sets the hand brake, so pedals alone must neither apply it nor raise its warning.
    EXPECT_FLOAT_EQ(out.handBrake, 0.f);
    EXPECT_FALSE(out.warnHandBrake);
  }
}

TEST(PedalMapping, SteeringIsClampedAndHalved) {
  EXPECT_FLOAT_EQ(mapDriverInput({1.f}).steer, 0.5f);
  // Halving alone would give -1.5; the expected -0.5 shows that the axis is limited too.
  EXPECT_FLOAT_EQ(mapDriverInput({-3.f}).steer, -0.5f);
  EXPECT_FLOAT_EQ(mapDriverInput({0.4f}).steer, 0.2f);
}

TEST(PedalMapping, HandBrakeWarnsOnlyWhileAPedalIsPressedAndKeepsThePedals) {
  // One state is changed step by step, so the hand brake stays on until it is released below.
  DriverState s;
  s.handBrakeOn = true;
  DriverCommand idle = mapDriverInput(s);
  EXPECT_FLOAT_EQ(idle.handBrake, 1.f);
  EXPECT_FALSE(idle.warnHandBrake);

  s.verticalAxis = 0.6f;
  DriverCommand pushing = mapDriverInput(s);
  EXPECT_TRUE(pushing.warnHandBrake);
  EXPECT_FLOAT_EQ(pushing.throttle, 0.6f);  // not suppressed
  EXPECT_FLOAT_EQ(pushing.handBrake, 1.f);

  s.verticalAxis = -0.02f;  // the slightest touch of the brake pedal counts
  EXPECT_TRUE(mapDriverInput(s).warnHandBrake);

  // Even a full pedal must not warn once the hand brake is off.
  s.handBrakeOn = false;
  s.verticalAxis = 1.f;
  EXPECT_FALSE(mapDriverInput(s).warnHandBrake);
}
