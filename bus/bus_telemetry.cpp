/*
 * Copies the target bus's readings into static fields on a repeating timer, so readers need no
 * reference to the bus.
 */
#include "bus/bus_telemetry.hpp"

#include "vehicle/bus_physics_controller.hpp"

float BusTelemetry::currentSpeed = 0.f;
float BusTelemetry::currentRMP = 0.f;
float BusTelemetry::currentTireForce = 0.f;

void BusTelemetry::onStart() { startRepeatingTimer("Refresh", kPeriod, kPeriod, [this] { Refresh(); }); }

void BusTelemetry::Refresh() {
  vehicle::BusPhysicsController* c = target.get();
  // Without a target the last readings stay.
  if (!c) return;
  currentSpeed = c->forwardSpeed() * 3.6f;
  currentRMP = c->engineSpeed();
  // With no wheels, wheels - 1 would wrap around.
  const size_t wheels = c->wheels().size();
  currentTireForce = wheels ? c->tyreForce(wheels - 1) : 0.f;
}
