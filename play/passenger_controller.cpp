/*
 * Moves one passenger from the stop to a seat. StartWalk sets it going, the physics step turns and
 * walks it, and SetNextWaypointIndex switches its target until index 4 seats it. SeatPassenger
 * swaps the walker for a seated figure, and the last one to sit marks the stop served and releases
 * the bus. The seat number and the count of those still boarding are shared by all passengers.
 */
#include "play/passenger_controller.hpp"

#include <cstdio>
#include <string>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "play/current_bus.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_animator.hpp"
#include "play/passenger_spawner.hpp"
#include "road/bus_stop.hpp"

int PassengerController::CURRENT_SEAT = 1;

namespace {
// The passenger has to be a direct child of its stop; otherwise this gives null.
BusStop* stopOf(const engine::Transform& t) {
  engine::Transform* parent = t.parent();
  return parent ? parent->object().component<BusStop>() : nullptr;
}
}  // namespace

void PassengerController::onPhysicsStep() {
  if (!walking) return;
  LookAt();
  if (!seat) Walk();
  if (PassengerAnimator* a = animator.get()) {
    a->setBool("Walking", walking);
    a->setFloat("WalkingStairs", walkingStairs);
    a->setBool("Seat", seat);
  }
}

void PassengerController::StartWalk() {
  BusStop* stop = stopOf(transform());
  if (!stop) return;
  engine::SceneObject* sign = stop->stopSign.get();
  if (sign && sign->activeSelf()) walking = true;
}

// Index 2 starts the climbing pose and 3 ends it. The seat flag keeps a repeated 4 from seating,
// and counting, the same passenger twice.
void PassengerController::SetNextWaypointIndex(int nextWaypointIndex) {
  waypointIndex = nextWaypointIndex;
  switch (nextWaypointIndex) {
    case 4:
      if (!seat) {
        seat = true;
        SeatPassenger();
      }
      break;
    case 3: walkingStairs = 0.f; break;
    case 2: walkingStairs = 1.f; break;
    default: break;
  }
}

engine::Transform* PassengerController::seatPlace(engine::Transform& seats, int n) {
  auto named = [&](int k) {
    char name[16];
    std::snprintf(name, sizeof name, "Seat%02d", k);
    return seats.findChild(name);
  };
  // With 20 seats, number 23 gives (23 - 1) % 20 + 1 = 3, so "Seat03". Counting stops at the first
  // gap in the numbering.
  if (n < 1) n = 1;
  if (engine::Transform* t = named(n)) return t;
  int count = 0;
  while (named(count + 1)) ++count;
  return count > 0 ? named((n - 1) % count + 1) : nullptr;
}

void PassengerController::SeatPassenger() {
  engine::Scene& s = scene();
  if (engine::SceneObject* bus = currentBusObject()) {
    engine::Transform* seats = bus->transform().findDescendant("PassengerSeat");
    engine::Transform* place = seats ? seatPlace(*seats, CURRENT_SEAT) : nullptr;
    engine::Transform* pivot = bus->transform().findDescendant("MeshPivot");
    if (place && prefabSeatPassenger) {
      engine::SceneObject& figure = engine::instantiate(s, *prefabSeatPassenger);
      figure.transform().setPositionAndRotation(place->position(), place->rotation());
      if (pivot) figure.transform().setParent(pivot, true);
    }
  }
  // Both counters move even when no figure could be placed, so a bus without seats still finishes
  // boarding.
  ++CURRENT_SEAT;
  --PassengerSpawner::passengersCount;

  if (PassengerSpawner::passengersCount <= 0) {
    // The stop is marked served before SetNextWaypoint looks for the next one, and the map is
    // updated after both.
    if (BusStop* stop = stopOf(transform())) {
      stop->stopHere = false;
      stop->stopDone = true;
      if (engine::Transform* up = stop->transform().findChild(BusStop::kUpStopSignName))
        up->object().setActive(false);
    }
    GameController::SetNextWaypoint();
    releaseBus();
    DrawMiniMapTexture::UpdateMinimap();
  }
  // Comes last, since the stop is found through this passenger's parent.
  s.destroy(object());
}

void PassengerController::releaseBus() { GameController::ReleaseBus(); }

// An index outside the list, as after seating, keeps the present heading.
void PassengerController::LookAt() {
  if (waypointIndex < 0 || waypointIndex >= static_cast<int>(listOfWaypoints.size())) return;
  engine::SceneObject* target = listOfWaypoints[static_cast<size_t>(waypointIndex)].get();
  if (!target) return;
  const engine::Vec3 dir = target->transform().position() - transform().position();
  // A direction of no length has no rotation to look along.
  if (glm::dot(dir, dir) < 1e-12f) return;
  // A fraction of the remaining turn: a 0.02 s step at speed 1 turns 2% of it.
  const float t = engine::Engine::get().clock().fixedStep() * lookAtSpeed;
  transform().setRotation(engine::slerp(transform().rotation(), engine::lookRotation(dir), t));
}

void PassengerController::Walk() {
  const float step = engine::Engine::get().clock().fixedStep();
  transform().translate(transform().forward() * step * walkingSpeed);
}
