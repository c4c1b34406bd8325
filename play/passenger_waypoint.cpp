/*
 * Passes this volume's nextIndex to the PassengerController on the parent of an entering collider
 * tagged "Passenger"; other colliders are ignored.
 */
#include "play/passenger_waypoint.hpp"

#include "engine/physics/collider.hpp"
#include "play/passenger_controller.hpp"

void PassengerWaypoint::onTriggerEnter(engine::Collider& other) {
  if (other.tag() != "Passenger") return;
  engine::Transform* parent = other.object().transform().parent();
  if (!parent) return;
  if (auto* p = parent->object().component<PassengerController>()) p->SetNextWaypointIndex(nextIndex);
}
