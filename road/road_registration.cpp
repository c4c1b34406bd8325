/*
 * Describes the road component types and the two line enumerations to the engine's registry, so
 * that each has a text name and a list of named fields. State that is computed or set during play
 * is mostly left out; the stored line metrics, listed in the BusLine codec, are an exception.
 */
#include "road/road_registration.hpp"

#include "engine/registry.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/resources.hpp"
#include "road/arrow_look_at.hpp"
#include "road/bus_line.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/path_creator.hpp"
#include "road/path_finder.hpp"
#include "road/show_distance.hpp"
#include "road/waypoint.hpp"

void registerRoadComponents(engine::Registry& r) {
  // Names and numbers repeat the enumerators in road/bus_line.hpp and have to be kept in step with
  // them.
  r.enumeration<LineDifficulty>("LineDifficulty", {{"easy", 0}, {"medium", 1}, {"hard", 2}});
  r.enumeration<LineType>("LineType", {{"municipal", 0}, {"inter_municipal", 1}});

  // Only what is authored with the scene is a field; run-time marks are not stored.
  r.type<Waypoint>("Waypoint")
      .field("next", &Waypoint::next)
      .field("left", &Waypoint::left)
      .field("right", &Waypoint::right)
      .field("busStop", &Waypoint::busStop)
      .field("arrowNext", &Waypoint::arrowNext)
      .field("arrowLeft", &Waypoint::arrowLeft)
      .field("arrowRight", &Waypoint::arrowRight)
      .field("listOfMeshRenderes", &Waypoint::listOfMeshRenderes);
  // waypointParent is absent because Waypoint::onStart sets it; stopHere and stopDone describe the
  // running mission.
  r.type<BusStop>("BusStop")
      .field("busStopName", &BusStop::busStopName)
      .field("stopSign", &BusStop::stopSign);
  // The fields of each element are listed in Codec<BusLine>, so a new line field is added there.
  r.type<BusLineController>("BusLineController").field("listOfBusLine", &BusLineController::listOfBusLine);
  r.type<PathCreator>("PathCreator")
      .field("prefabWayPoint", &PathCreator::prefabWayPoint)
      .field("debugModeOn", &PathCreator::debugModeOn)
      .field("mouseIsDown", &PathCreator::mouseIsDown)
      .field("lastStreetId", &PathCreator::lastStreetId);
  r.type<PathFinder>("PathFinder")
      .field("firstPoint", &PathFinder::firstPoint)
      .field("lastPoint", &PathFinder::lastPoint);
  // Has no fields: its target comes from PathFinder's static state.
  r.type<ArrowLookAt>("ArrowLookAt");
  r.type<ShowDistance>("ShowDistance").field("other", &ShowDistance::other);
}
