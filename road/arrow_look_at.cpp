/*
 * Points the object at the bus stop of PathFinder::nextWaypoint on each physics step; without a
 * target or stop it keeps its last rotation.
 */
#include "road/arrow_look_at.hpp"

#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"

void ArrowLookAt::onPhysicsStep() {
  Waypoint* target = PathFinder::nextWaypoint.get();
  if (!target) return;
  engine::SceneObject* stop = target->busStop.get();
  if (!stop) return;
  transform().lookAt(stop->transform().position(), engine::kUp);
}
