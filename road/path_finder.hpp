#pragma once
// The current route of the running mission and its computation. All route state
// is process-wide: one route exists at a time.
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"

class Waypoint;
class BusStop;

class PathFinder : public engine::Component {
 public:
  // Authored with the scene; nothing reads them.
  engine::Ref<BusStop> firstPoint;
  engine::Ref<BusStop> lastPoint;

  static std::vector<engine::Ref<Waypoint>> arrayOfPath;         // the route, in driving order
  static std::vector<engine::Ref<Waypoint>> arrayOfBusLinePath;  // the line slice fixed at departure
  static engine::Ref<Waypoint> rootPoint;     // start of the last computation
  static engine::Ref<Waypoint> lastWaypoint;  // target of the last computation
  static engine::Ref<Waypoint> nextWaypoint;  // the stop the driver should serve next
  static std::vector<engine::Ref<Waypoint>> listOfWaypoints;  // every waypoint, gathered when needed
  static engine::Ref<PathFinder> instance;
  // Called after a wrong-way search replaced the route, to repaint what shows it. The
  // route minimap sets it when its folder registers, so road needs nothing from maps.
  static void (*routeRepaint)();

  void onCreate() override;

  // Empties the route and clears both marks on every gathered waypoint.
  static void CleanWayPoints();
  // Whether `point` is on the route (by identity).
  static bool IsAtList(const Waypoint* point);
  // Departure route: the slice of a line's list from the first `startPoint` to the
  // first `endPoint` at or after it.
  static void FillPathWithLinePath(Waypoint* startPoint, Waypoint* endPoint,
                                   const std::vector<engine::Ref<Waypoint>>& listOfWaypoints);
  // New route after the driver left it: the unserved rest of the line, the entered
  // waypoint, then a depth-first detour to `endPoint` (empty: nextWaypoint).
  static void Find(Waypoint* startPoint, Waypoint* endPoint);
  // The depth-first step from `node`; returns `target` when a way was found.
  // `reset` has no effect.
  static Waypoint* Find(Waypoint* node, Waypoint* target, bool reset);
  // The routine that runs the search in its first step, then waits one second.
  static engine::Routine FindPath();

  // Drops all route state (tests, a fresh process state).
  static void resetRouteState();

 private:
  static Waypoint* search(Waypoint* root, Waypoint* target);
  static void appendToPath(Waypoint* w);
  static void gatherWaypoints();
};
