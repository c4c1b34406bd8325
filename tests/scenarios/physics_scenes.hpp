#pragma once
// Physics scenes for tests and benchmarks: endless flat ground, boxes, a city bus on
// the ground. Without GoogleTest, so benchmarks build the very same scenes.
#include <string>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace scenarios {

// An endless ground plane at height 0.
inline engine::SceneObject& ground(engine::Scene& scene) {
  auto& g = scene.createObject("Ground");
  g.addComponent<engine::PlaneCollider>();
  return g;
}

// A box collider of `size` at `pos`; with a mass it is a rigid body, else static.
inline engine::SceneObject& box(engine::Scene& scene, const std::string& name, const engine::Vec3& pos,
                                const engine::Vec3& size, float mass, bool trigger = false) {
  auto& o = scene.createObject(name);
  o.transform().setPosition(pos);
  auto& c = o.addComponent<engine::BoxCollider>();
  c.size = size;
  c.isTrigger = trigger;
  if (mass > 0.f) o.addComponent<engine::RigidBody>().mass = mass;
  return o;
}

// The standard city bus, without meshes, standing at `at` facing `yaw` degrees.
inline vehicle::BusPhysicsController& cityBus(engine::Scene& scene, const engine::Vec3& at = {0, 0.3f, 0},
                                              float yaw = 0.f, const std::string& name = "BUS") {
  auto& o = vehicle::buildBus(scene, name, vehicle::VehicleTuning::cityBus(), at, yaw, false);
  return *o.component<vehicle::BusPhysicsController>();
}

}  // namespace scenarios
