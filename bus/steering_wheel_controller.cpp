#include "bus/steering_wheel_controller.hpp"

#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"

void SteeringWheelController::onStart() {
  // Buses stand under the garage, so the bus is the nearest holder of a controller,
  // not the hierarchy's root.
  if (!vehicleController) vehicleController = object().componentInParent<vehicle::BusPhysicsController>();
}

void SteeringWheelController::onPhysicsStep() {
  vehicle::BusPhysicsController* c = vehicleController.get();
  if (!c || !steeringWheel || c->maxSteerAngle() == 0.f) return;
  engine::Vec3 e = steeringWheel->localEulerAngles();
  e.y = c->currentSteerAngle() * 360.f * kTurnsAtFullLock / c->maxSteerAngle();
  steeringWheel->setLocalEulerAngles(e);
}
