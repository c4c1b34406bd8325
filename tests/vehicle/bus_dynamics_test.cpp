/*
 * Drives complete buses through the simulation and checks the resulting motion against plausible
 * ranges instead of exact values. A test sets inputs on the controller, lets the fixture step the
 * engine, and reads speed, position or heading back. Inputs stay as set until changed, so speed is
 * held by calling cruise in each step's predicate. Buses start facing +z unless given a yaw, which
 * makes z the distance driven and x the sideways drift.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "engine/physics/rigid_body.hpp"
#include "vehicle/articulated_bus.hpp"
#include "vehicle_fixture.hpp"

using namespace engine;
using namespace vehicle;

using BusDynamicsTest = VehicleFixture;

TEST_F(BusDynamicsTest, FullThrottleReaches50InPlausibleTimeAndTopsOutAtTopSpeed) {
  auto& bus = cityBus();
  run(2.f);  // settle on the suspension
  const double t0 = time;
  bus.throttleInput = 1.f;
  // 50 km/h is 50 / 3.6 = 13.9 m/s. The assertion stops the test here, since the measured time
  // means nothing if the speed is never reached.
  ASSERT_TRUE(runUntil(30.f, [&] { return bus.forwardSpeed() >= 50.f / 3.6f; }));
  const double t50 = time - t0;
  std::cout << "0-50 km/h: " << t50 << " s\n";
  EXPECT_GE(t50, 5.0);
  EXPECT_LE(t50, 25.0);
  EXPECT_GT(bus.gear(), 1) << "the gearbox shifts up";
  float top = 0.f;
  // The predicate never holds, so the full 90 seconds run and top keeps the highest speed seen.
  runUntil(90.f, [&] {
    top = std::max(top, bus.forwardSpeed());
    return false;
  });
  std::cout << "top speed: " << top * 3.6f << " km/h\n";
  EXPECT_NEAR(top * 3.6f, bus.tuning.topSpeed, 2.0f);
  EXPECT_NEAR(bus.transform().position().x, 0.f, 0.5f) << "runs straight";
}

TEST_F(BusDynamicsTest, FullBrakeFrom50StopsWithin40Metres) {
  auto& bus = cityBus();
  bus.throttleInput = 1.f;
  ASSERT_TRUE(runUntil(30.f, [&] { return bus.forwardSpeed() >= 50.f / 3.6f; }));
  const float z0 = bus.transform().position().z;
  bus.throttleInput = 0.f;
  bus.brakeInput = 1.f;
  ASSERT_TRUE(runUntil(20.f, [&] { return bus.forwardSpeed() < 0.05f; }));
  const float d = bus.transform().position().z - z0;
  std::cout << "stopping distance from 50 km/h: " << d << " m\n";
  EXPECT_LT(d, 40.f);
  // From 13.9 m/s, stopping in 40 m takes about 2.4 m/s² and stopping in 8 m about 12 m/s², so the
  // two limits bracket the average deceleration.
  EXPECT_GT(d, 8.f) << "no faster than the tyres allow";
  EXPECT_NEAR(bus.transform().position().x, 0.f, 0.5f) << "stops straight";
  // Compares positions three seconds apart, which catches slow creep that a speed threshold would
  // let through.
  const Vec3 p = bus.transform().position();
  run(3.f);
  EXPECT_LT(glm::length(bus.transform().position() - p), 0.05f) << "and stays stopped";
}

TEST_F(BusDynamicsTest, FullLockTurningCircleAt10KmH) {
  auto& bus = cityBus();
  bus.steerInput = 1.f;
  float sum = 0.f;
  int n = 0;
  runUntil(40.f, [&] {
    cruise(bus, 10.f / 3.6f);
    // Samples are taken after 20 seconds, when speed and steering have had time to settle. Radius
    // is speed over yaw rate: 2.78 m/s at 0.23 rad/s gives about 12 m.
    if (time > 20.0) {
      const float w = std::abs(bus.body()->angularVelocity().y);
      // Keeps a yaw rate near zero out of the division, which would otherwise swamp the average.
      if (w > 1e-3f) {
        sum += std::abs(bus.forwardSpeed()) / w;
        ++n;
      }
    }
    return false;
  });
  ASSERT_GT(n, 0);
  const float radius = sum / n;
  std::cout << "full-lock turning radius at 10 km/h: " << radius << " m\n";
  EXPECT_GE(radius, 10.f);
  EXPECT_LE(radius, 14.f);
  EXPECT_NEAR(bus.currentSteerAngle(), bus.maxSteerAngle(), 0.01f);
  EXPECT_GT(bus.transform().up().y, 0.98f) << "stays upright";
}

TEST_F(BusDynamicsTest, HandBrakeHoldsOnATenPercentSlope) {
  // A 200 m ramp rising 10 m per 100 m, as an exact triangle mesh.
  auto& slope = scene->createObject("Slope");
  auto& mc = slope.addComponent<MeshCollider>();
  mc.vertices = {{-10, 0, -100}, {10, 0, -100}, {10, 20, 100}, {-10, 20, 100}};
  // Both triangles are wound so that their normals point upwards, towards the bus.
  mc.indices = {0, 2, 1, 0, 3, 2};
  // Negative pitch raises the nose, here by about 5.7 degrees, to match the ramp. The surface is
  // at y = 10 for z = 0, so the bus starts slightly above it.
  const float pitch = -glm::degrees(std::atan(0.1f));
  auto& o = buildBus(*scene, "BUS", VehicleTuning::cityBus(), {0, 10.6f, 0}, 0.f, false);
  o.transform().setRotation(quatFromEuler({pitch, 0, 0}));
  auto& bus = *o.component<BusPhysicsController>();
  bus.handBrakeInput = 1.f;
  run(3.f);
  const Vec3 p = o.transform().position();
  run(10.f);
  EXPECT_LT(glm::length(o.transform().position() - p), 0.05f);
  // Released, it rolls back down.
  bus.handBrakeInput = 0.f;
  run(3.f);
  // The bus faces uphill, so rolling down is a negative forward speed.
  EXPECT_LT(bus.forwardSpeed(), -0.5f);
}

TEST_F(BusDynamicsTest, ReverseGivesNegativeSpeedAndEngineSpeed) {
  auto& bus = cityBus();
  bus.throttleInput = -1.f;
  run(6.f);
  EXPECT_LT(bus.forwardSpeed(), -1.f);
  // Engine speed carries the sign of the direction: in reverse it must be at least as far below
  // zero as idle, give or take 1 rpm.
  EXPECT_LT(bus.engineSpeed(), -bus.tuning.idleRpm + 1.f);
  EXPECT_EQ(bus.gear(), -1);
  EXPECT_GE(bus.forwardSpeed() * 3.6f, -bus.tuning.reverseTopSpeed - 1.f);
  // Forward throttle while rolling back brakes first, then drives forward.
  bus.throttleInput = 1.f;
  // One step is too short to stop the bus, so the gearbox must still be in reverse although the
  // throttle already points forward.
  step();
  EXPECT_EQ(bus.gear(), -1);
  ASSERT_TRUE(runUntil(10.f, [&] { return bus.forwardSpeed() > 1.f; }));
  EXPECT_GT(bus.engineSpeed(), 0.f);
}

TEST_F(BusDynamicsTest, ResetRightsABusOnItsRoofWhereItStands) {
  auto& bus = cityBus({30, 4.f, 10}, 90.f);
  bus.transform().setRotation(quatFromEuler({0, 90, 180}));
  run(4.f);
  // Without this the reset could pass by having nothing to right.
  ASSERT_LT(bus.transform().up().y, -0.9f) << "lies on its roof";
  const Vec3 where = bus.transform().position();
  bus.reset();
  run(3.f);
  EXPECT_GT(bus.transform().up().y, 0.99f);
  // Height is left out, because it changes when the bus goes from its roof to its wheels.
  EXPECT_NEAR(bus.transform().position().x, where.x, 0.3f);
  EXPECT_NEAR(bus.transform().position().z, where.z, 0.3f);
  EXPECT_LT(glm::length(bus.body()->velocity()), 0.05f);
  EXPECT_TRUE(bus.wheels().front()->grounded());
}

TEST_F(BusDynamicsTest, DisabledBusIsLeftWithNoThrottleAndFullBrake) {
  auto& bus = cityBus();
  bus.throttleInput = 1.f;
  run(3.f);
  bus.setEnabled(false);
  // Checked before any step: disabling sets the inputs at once, not in the next update.
  EXPECT_EQ(bus.throttleInput, 0.f);
  EXPECT_EQ(bus.brakeInput, 1.f);
  run(6.f);
  EXPECT_LT(std::abs(bus.forwardSpeed()), 0.05f);
  for (Wheel* w : bus.wheels()) {
    EXPECT_EQ(w->motorTorque, 0.f);
    EXPECT_EQ(w->brakeTorque, bus.tuning.brakeTorque);
  }
  // The last wheel pushes forward while driving and transmits nothing at rest.
  bus.setEnabled(true);
  // Disabling left the brake at 1, so it has to be released before the bus can drive again.
  bus.brakeInput = 0.f;
  bus.throttleInput = 1.f;
  run(1.f);
  EXPECT_GT(bus.tyreForce(bus.wheels().size() - 1), 100.f);
  EXPECT_EQ(bus.tyreForce(99), 0.f);
}

TEST_F(BusDynamicsTest, ArticulatedBusFollowsARightAngleTurnAndStraightensOut) {
  auto& set = buildArticulatedBus(*scene, "ART", {0, 0.3f, 0}, 0.f, false);
  auto& art = *set.component<ArticulatedBus>();
  auto* front = art.tractor();
  auto* rear = art.trailer();
  ASSERT_TRUE(front && rear);
  run(2.f);
  // Up to speed, then a right turn until the heading has changed by 90 degrees.
  runUntil(15.f, [&] {
    cruise(*front, 20.f / 3.6f);
    // cruise sets the front section's inputs only, so the trailer's brake is copied over in each
    // step to slow both sections together.
    rear->brakeInput = front->brakeInput;
    return front->forwardSpeed() > 19.f / 3.6f;
  });
  const float yaw0 = yawOf(front->transform());
  float maxBend = 0.f;
  ASSERT_TRUE(runUntil(30.f, [&] {
    cruise(*front, 20.f / 3.6f);
    rear->brakeInput = front->brakeInput;
    front->steerInput = 0.6f;
    maxBend = std::max(maxBend, std::abs(art.bendAngle()));
    // The heading starts near 0 and the turn ends at 90, well short of the jump at 180 degrees in
    // yawOf, so a plain difference works.
    return yawOf(front->transform()) - yaw0 >= 90.f;
  }));
  front->steerInput = 0.f;
  run(1.f);
  EXPECT_GT(maxBend, 5.f) << "the joint bends in the turn";
  runUntil(12.f, [&] {
    cruise(*front, 20.f / 3.6f);
    rear->brakeInput = front->brakeInput;
    return false;
  });
  EXPECT_LT(std::abs(art.bendAngle()), 2.f) << "and straightens out behind the tractor";
  EXPECT_NEAR(yawOf(rear->transform()), yawOf(front->transform()), 2.f);
  EXPECT_GT(rear->transform().up().y, 0.98f);
  EXPECT_GT(front->forwardSpeed(), 15.f / 3.6f);
}

TEST_F(BusDynamicsTest, ArticulatedResetPutsTheSectionsBackInLine) {
  auto& set = buildArticulatedBus(*scene, "ART", {0, 0.3f, 0}, 0.f, false);
  auto& art = *set.component<ArticulatedBus>();
  run(1.f);
  art.trailer()->transform().setRotation(quatFromEuler({0, 30, 0}));
  run(0.1f);
  // Reset is called on the tractor alone, yet the trailer has to come back into line and upright
  // as well.
  art.tractor()->reset();
  run(2.f);
  EXPECT_LT(std::abs(art.bendAngle()), 1.f);
  EXPECT_GT(art.trailer()->transform().up().y, 0.99f);
}
