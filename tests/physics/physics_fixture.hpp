/*
 * Gives physics tests a fresh scene, its physics world and short helpers for building objects and
 * advancing time.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "tests/scenarios/physics_scenes.hpp"

// A fresh scene with a ground plane at height 0.
struct PhysicsFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::PhysicsWorld* world = nullptr;

  void SetUp() override {
    engine::Engine::get().reset();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("physics"));
    scene = engine::Engine::get().activeScene();
    // Both pointers belong to the scene made here; a test that activates another scene has to
    // fetch them again.
    world = &scene->service<engine::PhysicsWorld>();
  }
  void TearDown() override { engine::Engine::get().reset(); }

  engine::SceneObject& ground() { return scenarios::ground(*scene); }
  engine::SceneObject& box(const std::string& name, const engine::Vec3& pos, const engine::Vec3& size,
                           float mass, bool trigger = false) {
    return scenarios::box(*scene, name, pos, size, mass, trigger);
  }
  // Frames of exactly one fixed step each.
  void steps(int n) {
    // One frame per step keeps simulated time exact: a body at 4 m/s without gravity moves 4 m in
    // steps(50).
    for (int i = 0; i < n; ++i) engine::Engine::get().frame(engine::GameClock::kFixedStep);
  }
};
