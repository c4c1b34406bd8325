/*
 * Runs the lamps from a timer that rearms itself: onStart fires ChangeLight at once, and each call
 * shows nextStatus, picks the status after it and starts the timer again. Apart from that cycle, a
 * car entering the trigger is handed this light, and null on leaving.
 */
#include "play/trafic_light_controller.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "play/traffic_system_vehicle.hpp"

namespace {
// The tagged collider belongs to a child object, so the vehicle component is looked up on its
// parent; null means the collider is ignored.
TrafficSystemVehicle* carOf(engine::Collider& other) {
  if (other.tag() != "NPC") return nullptr;
  engine::Transform* parent = other.transform().parent();
  return parent ? parent->object().component<TrafficSystemVehicle>() : nullptr;
}
}  // namespace

void TraficLightController::onStart() {
  phaseDue_ = engine::Engine::get().clock().time();
  startTimer("ChangeLight", 0.f);
}

void TraficLightController::setLamp(size_t index, const std::shared_ptr<engine::Material>& m) {
  if (index >= listOfLights.size()) return;
  if (engine::MeshRenderer* r = listOfLights[index].get()) r->setMaterial(m);
}

void TraficLightController::ChangeLight() {
  float next = 0.f;
  // Each case switches just the lamps that differ from the phase before, so the order red, green,
  // yellow must hold.
  switch (nextStatus) {
    case TraficLightStatus::red:
      currentStatus = TraficLightStatus::red;
      setLamp(0, materialRedLight);
      setLamp(1, materialLightOff);
      nextStatus = TraficLightStatus::green;
      next = traficLightTime;
      break;
    case TraficLightStatus::green:
      currentStatus = TraficLightStatus::green;
      setLamp(0, materialLightOff);
      setLamp(2, materialGreenLight);
      nextStatus = TraficLightStatus::yellow;
      next = traficLightTime - kYellowSeconds;
      break;
    case TraficLightStatus::yellow:
      currentStatus = TraficLightStatus::yellow;
      setLamp(1, materialYellowLight);
      setLamp(2, materialLightOff);
      nextStatus = TraficLightStatus::red;
      next = kYellowSeconds;
      break;
  }
  // Due times add up free of frame delay: a change due at 15 s that runs at 15.02 s starts a 13 s
  // green with a 12.98 s timer.
  phaseDue_ += std::max(0.f, next);
  const double now = engine::Engine::get().clock().time();
  startTimer("ChangeLight", static_cast<float>(std::max(0.0, phaseDue_ - now)));
}

void TraficLightController::onTriggerEnter(engine::Collider& other) {
  if (TrafficSystemVehicle* car = carOf(other)) car->SetTrafficLight(this);
}

void TraficLightController::onTriggerLeave(engine::Collider& other) {
  if (TrafficSystemVehicle* car = carOf(other)) car->SetTrafficLight(nullptr);
}
