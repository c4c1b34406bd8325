/*
 * Gives vehicle tests a fresh engine with one active scene and advances it by exactly one fixed
 * step per frame. The run helpers go through step, which keeps the time field equal to the
 * simulated seconds. TearDown resets the engine, so pointers and references into the scene must
 * not be kept beyond a test.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "tests/scenarios/physics_scenes.hpp"

// A scene with an endless flat ground; steps of one fixed step per frame.
struct VehicleFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  double time = 0.0;

  void SetUp() override {
    engine::Engine::get().reset();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("vehicle"));
    scene = engine::Engine::get().activeScene();
    scenarios::ground(*scene);
  }
  void TearDown() override { engine::Engine::get().reset(); }

  void step() {
    engine::Engine::get().frame(engine::GameClock::kFixedStep);
    time += engine::GameClock::kFixedStep;
  }
  // Steps until `done` holds or `seconds` pass; true when it held.
  template <class F> bool runUntil(float seconds, F done) {
    // The cast drops a part step; a duration shorter than one step runs nothing and returns false
    // without asking done.
    for (int i = 0; i < static_cast<int>(seconds / engine::GameClock::kFixedStep); ++i) {
      step();
      if (done()) return true;
    }
    return false;
  }
  void run(float seconds) {
    runUntil(seconds, [] { return false; });
  }
  vehicle::BusPhysicsController& cityBus(const engine::Vec3& at = {0, 0.3f, 0}, float yaw = 0.f) {
    return scenarios::cityBus(*scene, at, yaw);
  }
  // Throttle and brake that hold `target` m/s.
  static void cruise(vehicle::BusPhysicsController& c, float target) {
    // Proportional control, to be called again before each step: 1 m/s too slow gives throttle
    // 0.8, 1 m/s too fast gives brake 0.5, and the other input is 0.
    const float e = target - c.forwardSpeed();
    c.throttleInput = std::clamp(e * 0.8f, 0.f, 1.f);
    c.brakeInput = std::clamp(-e * 0.5f, 0.f, 1.f);
  }
  static float yawOf(const engine::Transform& t) {
    // 0 is along +z and 90 along +x; the angle jumps between 180 and -180.
    const engine::Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
};
