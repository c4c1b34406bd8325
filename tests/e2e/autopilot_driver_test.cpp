// The autopilot's steering and pacing on hand-made routes.
#include <gtest/gtest.h>

#include "app/autopilot_driver.hpp"

namespace {

using engine::Vec3;

BusPose poseAt(Vec3 pos, Vec3 forward, float speed = 0.f) {
  BusPose p;
  p.position = pos;
  p.forward = forward;
  p.speed = speed;
  return p;
}

// A straight run of `n` points `step` metres apart along +Z from the origin.
std::vector<Vec3> straight(int n, float step = 4.f) {
  std::vector<Vec3> pts;
  for (int i = 0; i < n; ++i) pts.push_back({0.f, 0.f, step * float(i)});
  return pts;
}

TEST(Pursuit, SteersTowardsTheTargetInTheLeftHandedWorld) {
  struct Case {
    Vec3 forward, target;
    float sign;  // expected sign of the steering axis
  } cases[] = {
      {{0, 0, 1}, {5, 0, 10}, 1.f},     // facing +Z, target to +X: right
      {{0, 0, 1}, {-5, 0, 10}, -1.f},   // to −X: left
      {{-1, 0, 0}, {-10, 0, 5}, 1.f},   // facing −X, +Z lies to the right
      {{1, 0, 0}, {10, 0, 5}, -1.f},    // facing +X, +Z lies to the left
      {{0, 0, 1}, {0, 0, 10}, 0.f},     // dead ahead: straight
      {{0, 0, 1}, {3, 0, -10}, 1.f},    // behind and to the right: full right
  };
  for (const Case& c : cases) {
    const float a = pursuitAxis(poseAt({0, 0, 0}, c.forward), c.target, 0.5f);
    if (c.sign == 0.f) EXPECT_NEAR(a, 0.f, 1e-3f);
    else EXPECT_GT(a * c.sign, 0.f) << c.target.x << "," << c.target.z;
    EXPECT_LE(std::fabs(a), 1.f);
  }
}

TEST(Pace, BrakesWhenFastAndNeverAsksForReverseAtAStandstill) {
  EXPECT_GT(paceAxis(0.f, 10.f), 0.f);
  EXPECT_LT(paceAxis(12.f, 5.f), 0.f);
  EXPECT_LT(paceAxis(3.f, 0.f), 0.f);
  // Stopped or creeping with nothing to do: a negative pedal would drive backwards.
  for (float v : {0.f, 0.05f, 0.1f, -0.2f}) EXPECT_GE(paceAxis(v, 0.f), 0.f) << v;
  EXPECT_GE(paceAxis(0.2f, 0.1f), 0.f);
}

TEST(RouteFollower, ProgressNeverJumpsBackToAnEarlierPassOfTheSamePlace) {
  // Out along +Z, a turn, and back along a lane 3 m to the side.
  std::vector<Vec3> pts = straight(16);
  for (int i = 15; i >= 0; --i) pts.push_back({3.f, 0.f, 4.f * float(i)});
  RouteFollower r;
  r.setRoute(pts, {0.f, 0.f, 0.f});
  for (float z = 0.f; z <= 60.f; z += 2.f) r.advance({0.f, 0.f, z});
  for (int i = 15; i >= 5; --i) r.advance({3.f, 0.f, 4.f * float(i)});
  // Now on the way back near z = 20, which the first pass also crossed.
  EXPECT_GT(r.segment(), 16u);
  const float before = r.progress();
  r.advance({1.4f, 0.f, 20.f});  // halfway between both passes
  EXPECT_GE(r.progress(), before);
}

TEST(RouteFollower, SlowsForABendAndComesToRestAtTheStop) {
  // 80 m straight, then a right-angle turn to +X.
  std::vector<Vec3> pts = straight(21);
  for (int i = 1; i <= 20; ++i) pts.push_back({4.f * float(i), 0.f, 80.f});
  RouteFollower r;
  r.setRoute(pts, {0.f, 0.f, 0.f});
  const DrivingStyle style;
  EXPECT_FLOAT_EQ(r.bendSpeed(style), style.cruiseSpeed);  // 80 m away: time enough to slow
  r.advance({0.f, 0.f, 50.f});
  const float nearBend = r.bendSpeed(style);
  EXPECT_LT(nearBend, style.cruiseSpeed);
  r.advance({0.f, 0.f, 70.f});
  EXPECT_LT(r.bendSpeed(style), nearBend);
  r.setRoute(straight(40), {0.f, 0.f, 0.f});
  EXPECT_FLOAT_EQ(r.bendSpeed(style), style.cruiseSpeed);

  // Approaching a stop 100 m on: the target speed falls with the distance and
  // always leaves room to stop at the planned deceleration.
  float last = 1e9f;
  for (float z : {10.f, 50.f, 80.f, 95.f, 99.f, 99.5f}) {
    r.advance({0.f, 0.f, z});
    const DriveAxes a = r.drive(poseAt({0, 0, z}, {0, 0, 1}, 5.f), 100.f, style);
    EXPECT_LE(a.targetSpeed, last) << z;
    EXPECT_LE(a.targetSpeed * a.targetSpeed, 2.f * style.brakingDecel * (100.f - z) + 1e-3f) << z;
    last = a.targetSpeed;
  }
  r.advance({0.f, 0.f, 101.f});  // rolled past: stop
  EXPECT_EQ(r.drive(poseAt({0, 0, 101}, {0, 0, 1}, 1.f), 100.f, style).targetSpeed, 0.f);
}

// A junction corner is drawn as one chord between two lanes: two 45° vertices
// 12 m apart. It is as tight as the arc a bus must drive there, and the pace
// must say so, both before the corner and while the bus is still in it.
TEST(RouteFollower, AJunctionChordReadsAsATightBend) {
  std::vector<Vec3> pts;
  for (int i = 0; i <= 6; ++i) pts.push_back({0.f, 0.f, 18.f * float(i)});  // up to z = 108
  for (int i = 0; i <= 6; ++i) pts.push_back({7.4f + 18.f * float(i), 0.f, 117.8f});
  RouteFollower r;
  r.setRoute(pts, {0.f, 0.f, 0.f});
  const DrivingStyle style;
  for (float z = 0.f; z <= 105.f; z += 5.f) r.advance({0.f, 0.f, z});
  const float atCorner = r.bendSpeed(style);
  EXPECT_LT(atCorner, 4.5f);
  EXPECT_GE(atCorner, style.minBendSpeed);
  r.advance({4.f, 0.f, 113.f});  // on the chord, past its first vertex
  EXPECT_LT(r.bendSpeed(style), 4.5f);
  for (float x = 10.f; x <= 60.f; x += 5.f) r.advance({x, 0.f, 117.8f});  // well out of it
  EXPECT_GT(r.bendSpeed(style), 10.f);
}

// A route handed over while the bus stands between two of its points: progress
// is the bus's own place, not the nearer point ahead of it.
TEST(RouteFollower, ANewRouteStartsWhereTheBusStands) {
  RouteFollower r;
  r.setRoute(straight(10, 18.f), {0.f, 0.f, 30.f});  // nearest point z = 36, ahead
  EXPECT_NEAR(r.progress(), 30.f, 1e-3f);
  r.setRoute(straight(10, 18.f), {0.f, 0.f, 0.f});
  EXPECT_NEAR(r.progress(), 0.f, 1e-3f);
}

}  // namespace
