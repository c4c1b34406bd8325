/*
 * Reaches the current bus, its physics controller and the cameras through the vehicle manager and
 * the active scene. Nothing is cached here, so each call works on the bus and scene of that
 * moment. When a link in the chain is null, the setters do nothing and the getters return null.
 */
#include "play/current_bus.hpp"

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"

namespace {
vehicle::BusPhysicsController* controller() {
  vehicle::VehicleManager* m = vehicle::VehicleManager::instance;
  return m ? m->currentController() : nullptr;
}

vehicle::FollowCamera* followCamera() {
  // The component on the main camera comes first. The manager's own reference is used when there
  // is no main camera or it carries no follow camera.
  if (engine::Transform* cam = mainCameraTransform())
    if (auto* f = cam->object().component<vehicle::FollowCamera>()) return f;
  vehicle::VehicleManager* m = vehicle::VehicleManager::instance;
  return m ? m->followCamera.get() : nullptr;
}
}  // namespace

engine::SceneObject* currentBusObject() {
  vehicle::VehicleManager* m = vehicle::VehicleManager::instance;
  return m ? m->currentVehicle() : nullptr;
}

void setCurrentBusDriving(bool on) {
  if (auto* c = controller()) c->setEnabled(on);
}

void setCurrentBusHandBrake(float value) {
  if (auto* c = controller()) c->handBrakeInput = value;
}

void setFollowCameraEnabled(bool on) {
  if (auto* f = followCamera()) f->setEnabled(on);
}

void setFollowCameraSmoothFollow() {
  if (auto* f = followCamera()) f->mode = vehicle::FollowCameraMode::smoothFollow;
}

engine::Transform* mainCameraTransform() {
  engine::Scene* s = engine::Engine::get().activeScene();
  engine::Camera* cam = s ? engine::Camera::mainCamera(*s) : nullptr;
  return cam ? &cam->transform() : nullptr;
}
