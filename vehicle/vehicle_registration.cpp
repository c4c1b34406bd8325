/*
 * Describes the vehicle components to the engine's registry by name, so that their listed fields
 * and operations can be reached through it. Each entry ties a string to a member pointer. The
 * strings are separate from the C++ names, so renaming a member leaves its registered name as it
 * was.
 */
#include "vehicle/vehicle_registration.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/registry.hpp"
#include "engine/render/material.hpp"
#include "vehicle/articulated_bus.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/engine_sound.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"
#include "vehicle/vehicle_test_scene.hpp"

namespace vehicle {

void registerVehicleComponents(engine::Registry& r) {
  r.type<BusPhysicsController>("BusPhysicsController")
      .field("tuning", &BusPhysicsController::tuning)
      .field("steerInput", &BusPhysicsController::steerInput)
      .field("throttleInput", &BusPhysicsController::throttleInput)
      .field("brakeInput", &BusPhysicsController::brakeInput)
      .field("handBrakeInput", &BusPhysicsController::handBrakeInput)
      .op("Reset", &BusPhysicsController::reset);
  // Only an operation is registered here, no fields.
  r.type<ArticulatedBus>("ArticulatedBus").op("ResetPose", &ArticulatedBus::resetPose);
  r.type<EngineSound>("EngineSound")
      .field("minPitch", &EngineSound::minPitch)
      .field("maxPitch", &EngineSound::maxPitch)
      .field("idleVolume", &EngineSound::idleVolume)
      .field("fullVolume", &EngineSound::fullVolume)
      .field("source", &EngineSound::source);
  // The numbers must match the enum's values, which setMode and modeIndex also use.
  r.enumeration<FollowCameraMode>("FollowCameraMode",
                                  {{"fixedView", 0}, {"smoothFollow", 1}, {"orbit", 2}});
  // Writing the mode field sets the view alone, while SetMode and NextView also ask for a snap.
  // The view steps are not listed; code adds them.
  r.type<FollowCamera>("FollowCamera")
      .field("target", &FollowCamera::target)
      .field("mode", &FollowCamera::mode)
      .field("viewpointName", &FollowCamera::viewpointName)
      .field("followDistance", &FollowCamera::followDistance)
      .field("followHeight", &FollowCamera::followHeight)
      .field("followDamping", &FollowCamera::followDamping)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("orbitDistance", &FollowCamera::orbitDistance)
      .field("keyChangesView", &FollowCamera::keyChangesView)
      .field("lowestHeight", &FollowCamera::lowestHeight)
      .field("keepOutOfWalls", &FollowCamera::keepOutOfWalls)
      .field("glassMaterial", &FollowCamera::glassMaterial)
      .op("NextView", &FollowCamera::nextView)
      .op("SetMode", &FollowCamera::setMode);
  // currentIndex is plain data: writing it switches no object on or off. SelectVehicle does that
  // and runs the selection steps, which code adds and which are not listed here.
  r.type<VehicleManager>("VehicleManager")
      .field("vehicles", &VehicleManager::vehicles)
      .field("switchObjects", &VehicleManager::switchObjects)
      .field("followCamera", &VehicleManager::followCamera)
      .field("currentIndex", &VehicleManager::currentIndex)
      .op("SelectVehicle", &VehicleManager::selectVehicle)
      .op("SetupForDriving", &VehicleManager::setupForDriving);
  // Registered by name alone, since its state is private.
  r.type<TestDriver>("TestDriver");
}

}  // namespace vehicle
