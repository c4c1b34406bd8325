/*
 * Forwards the garage menu's requests to VehicleManager::instance, which keeps the vehicle headers
 * out of the menu and camera code. Without a manager these calls do nothing and menuCurrentBus
 * returns null. setFollowCameraOn is the exception, working directly on the camera object it is
 * given.
 */
#include "ui/menu_vehicle.hpp"

#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"

using vehicle::VehicleManager;

engine::SceneObject* menuCurrentBus() {
  return VehicleManager::instance ? VehicleManager::instance->currentVehicle() : nullptr;
}

void selectVehicleByIndex(int index) {
  if (VehicleManager::instance) VehicleManager::instance->selectVehicle(index);
}

void setUpCurrentBusForDriving() {
  if (VehicleManager::instance) VehicleManager::instance->setupForDriving();
}

void setMenuBusDriving(bool on) {
  if (!VehicleManager::instance) return;
  if (auto* c = VehicleManager::instance->currentController()) c->setEnabled(on);
}

void setFollowCameraOn(engine::SceneObject& cameraObject, bool on) {
  if (auto* f = cameraObject.component<vehicle::FollowCamera>()) f->setEnabled(on);
}

void adoptFollowCamera(engine::SceneObject& cameraObject) {
  VehicleManager* m = VehicleManager::instance;
  // A follow camera the manager already holds wins over the one offered here.
  if (m && !m->followCamera) m->followCamera = cameraObject.component<vehicle::FollowCamera>();
}

void enableManagerFollowCamera() {
  if (VehicleManager::instance)
    if (auto* f = VehicleManager::instance->followCamera.get()) f->setEnabled(true);
}
