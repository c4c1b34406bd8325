/*
 * Copies the front section's brake input to the rear section each frame, and does nothing while
 * either controller is missing.
 */
#include "bus/trailer_controller.hpp"

#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"

void TrailerController::onStart() { vehicleController = object().component<vehicle::BusPhysicsController>(); }

void TrailerController::onFrame() {
  vehicle::BusPhysicsController* front = vehicleController.get();
  vehicle::BusPhysicsController* rear = trailer.get();
  if (front && rear) rear->brakeInput = front->brakeInput;
}
