#pragma once
// Builds drivable buses in code from their tuning (test scenes, tests, benchmarks).
#include <string>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "vehicle/vehicle_tuning.hpp"

namespace vehicle {

// A single-section bus: body collider (tag "Player"), wheels under "WheelsCollider",
// "CenterOfMass" and "DriverView" children, and meshes when `visible`.
engine::SceneObject& buildBus(engine::Scene& scene, const std::string& name, const VehicleTuning& tuning,
                              const engine::Vec3& position, float yawDegrees, bool visible = true,
                              engine::Transform* parent = nullptr);

// An articulated bus: a parent holding the tractor, "Conection" and "Trailer",
// hinged together. Returns the parent; the tractor is its first child.
engine::SceneObject& buildArticulatedBus(engine::Scene& scene, const std::string& name,
                                         const engine::Vec3& position, float yawDegrees, bool visible = true);

VehicleTuning tractorTuning();
VehicleTuning trailerTuning();

}  // namespace vehicle
