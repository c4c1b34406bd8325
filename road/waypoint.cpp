/*
 * Links a waypoint with its bus stop at start, then watches the player's bus pass. Entering a
 * waypoint on the route clears the shared count, while entering others raises it until PathFinder
 * computes a new route from the waypoint just entered.
 */
#include "road/waypoint.hpp"

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "road/bus_stop.hpp"
#include "road/path_creator.hpp"
#include "road/path_finder.hpp"

int Waypoint::WRONGWAY_COUNT = 0;

void Waypoint::onStart() {
  PathCreator::debigMode = false;
  busStopComponent.reset();
  if (engine::SceneObject* stop = busStop.get()) {
    if (BusStop* bs = stop->component<BusStop>()) {
      busStopComponent = bs;
      bs->waypointParent = this;
      transform().lookAt(stop->transform().position(), engine::kUp);
    }
  }
  // The markers are for the editor only.
  for (const auto& r : listOfMeshRenderes)
    if (engine::MeshRenderer* m = r.get()) m->setEnabled(false);
}

BusStop* Waypoint::stop() const {
  if (BusStop* s = busStopComponent.get()) return s;
  engine::SceneObject* o = busStop.get();
  return o ? o->component<BusStop>() : nullptr;
}

void Waypoint::onTriggerEnter(engine::Collider& other) {
  if (other.tag() != "Player") return;
  if (isInThePath) {
    WRONGWAY_COUNT = 0;
    return;
  }
  // The first two waypoints off the route in a row are tolerated; the third brings the count to 3
  // and starts a search.
  WRONGWAY_COUNT += 1;
  // Not reset after a search: every further off-route waypoint in a row searches again.
  if (WRONGWAY_COUNT > 2) {
    // Find marks this waypoint as on the route, so entering it again under that route clears the
    // count.
    PathFinder::Find(this, PathFinder::nextWaypoint.get());
    if (PathFinder::routeRepaint) PathFinder::routeRepaint();
  }
}
