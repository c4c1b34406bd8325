/*
 * Matches the stop sign's visibility to stopHere once, at start.
 */
#include "road/bus_stop.hpp"

#include "engine/scene_object.hpp"

void BusStop::onStart() {
  if (engine::SceneObject* sign = stopSign.get()) sign->setActive(stopHere);
}
