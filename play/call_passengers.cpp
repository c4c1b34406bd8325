/*
 * Starts boarding: finds the nearest unseated passenger in reach, takes the stop it is parented
 * to, locks the bus and sets that stop's passengers walking. The count raised here falls by one as
 * each passenger sits down, and the one that brings it to zero releases the bus.
 */
#include "play/call_passengers.hpp"

#include "engine/scene.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "road/bus_stop.hpp"

void CallPassengers::PerformCallPassengers() {
  // A second call during boarding would count the same walkers again, and the count would then not
  // get back to zero.
  if (GameController::isBusLocked) return;

  const engine::Vec3 here = transform().position();
  float best = 1000.f;
  PassengerController* taken = nullptr;
  for (PassengerController* p : scene().findComponents<PassengerController>()) {
    if (p->seat) continue;
    const float d = glm::distance(p->transform().position(), here);
    if (d < best && d < static_cast<float>(minimalDistance)) {
      best = d;
      taken = p;
    }
  }
  if (!taken) return;
  engine::Transform* stopT = taken->transform().parent();
  if (!stopT) return;
  BusStop* stop = stopT->object().component<BusStop>();
  // The nearest passenger alone decides: when its stop is not wanted, no farther one is tried.
  if (!stop || !stop->stopHere) return;

  GameController::LockBus();
  // Copy: starting a walk never changes the children, but stay safe.
  std::vector<engine::Transform*> children = stopT->children();
  for (engine::Transform* c : children) {
    auto* p = c->object().component<PassengerController>();
    if (!p || p->seat) continue;
    ++PassengerSpawner::passengersCount;
    p->StartWalk();
  }
}
