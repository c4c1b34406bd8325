#include "road/path_finder.hpp"

#include "engine/scene.hpp"
#include "engine/engine.hpp"
#include "road/bus_stop.hpp"
#include "road/waypoint.hpp"

using engine::Ref;

std::vector<Ref<Waypoint>> PathFinder::arrayOfPath;
std::vector<Ref<Waypoint>> PathFinder::arrayOfBusLinePath;
Ref<Waypoint> PathFinder::rootPoint;
Ref<Waypoint> PathFinder::lastWaypoint;
Ref<Waypoint> PathFinder::nextWaypoint;
std::vector<Ref<Waypoint>> PathFinder::listOfWaypoints;
Ref<PathFinder> PathFinder::instance;
void (*PathFinder::routeRepaint)() = nullptr;

void PathFinder::onCreate() { instance = this; }

void PathFinder::resetRouteState() {
  arrayOfPath.clear();
  arrayOfBusLinePath.clear();
  rootPoint.reset();
  lastWaypoint.reset();
  nextWaypoint.reset();
  listOfWaypoints.clear();
}

void PathFinder::gatherWaypoints() {
  listOfWaypoints.clear();
  if (engine::Scene* scene = engine::Engine::get().activeScene())
    for (Waypoint* w : scene->findComponents<Waypoint>()) listOfWaypoints.emplace_back(w);
}

void PathFinder::CleanWayPoints() {
  arrayOfPath.clear();
  // Gathered once; gathered again only when the list is empty or holds waypoints
  // that are gone (a newly loaded scene), so a fresh city's marks are cleared too.
  bool stale = listOfWaypoints.empty();
  for (const auto& w : listOfWaypoints) stale |= !w;
  if (stale) gatherWaypoints();
  for (const auto& r : listOfWaypoints)
    if (Waypoint* w = r.get()) {
      w->isInThePath = false;
      w->isDirt = false;
    }
}

bool PathFinder::IsAtList(const Waypoint* point) {
  for (const auto& r : arrayOfPath)
    if (r.get() == point) return true;
  return false;
}

void PathFinder::FillPathWithLinePath(Waypoint* startPoint, Waypoint* endPoint,
                                      const std::vector<Ref<Waypoint>>& list) {
  rootPoint = startPoint;
  lastWaypoint = endPoint;
  CleanWayPoints();
  arrayOfBusLinePath.clear();
  bool taking = false;
  for (const auto& r : list) {
    Waypoint* w = r.get();
    if (!w) continue;  // an empty slot is bad content; never taken
    if (!taking && w == startPoint) taking = true;
    if (!taking) continue;
    w->isInThePath = true;
    arrayOfBusLinePath.emplace_back(w);
    if (w == endPoint) break;
  }
  for (const auto& r : arrayOfBusLinePath) arrayOfPath.push_back(r);
  nextWaypoint = startPoint;
}

void PathFinder::Find(Waypoint* startPoint, Waypoint* endPoint) {
  rootPoint = startPoint;
  if (!endPoint) endPoint = nextWaypoint.get();
  lastWaypoint = endPoint;
  CleanWayPoints();
  Waypoint* next = nextWaypoint.get();
  bool taking = false;
  for (const auto& r : arrayOfBusLinePath) {
    Waypoint* w = r.get();
    if (!w) continue;
    if (!taking) {
      BusStop* stop = w->stop();
      taking = stop && stop->stopHere;
    }
    if (!taking || w == next) continue;
    w->isInThePath = true;
    arrayOfPath.emplace_back(w);
  }
  if (!startPoint) return;
  startPoint->isInThePath = true;
  arrayOfPath.emplace_back(startPoint);
  if (PathFinder* pf = instance.get(); pf && pf->isActiveAndEnabled())
    pf->startRoutine(FindPath());
  else
    Find(rootPoint.get(), lastWaypoint.get(), false);  // no component to run on: search at once
}

engine::Routine PathFinder::FindPath() {
  Find(rootPoint.get(), lastWaypoint.get(), false);
  co_await engine::waitSeconds(1.f);
}

Waypoint* PathFinder::Find(Waypoint* node, Waypoint* target, bool /*reset*/) {
  if (!node) return nullptr;
  // The route's membership is counted on the waypoints for the duration of the
  // search, so each test is O(1) and answers exactly as IsAtList would.
  for (const auto& r : arrayOfPath)
    if (Waypoint* w = r.get()) ++w->routeMarks_;
  Waypoint* found = search(node, target);
  for (const auto& r : arrayOfPath)
    if (Waypoint* w = r.get()) --w->routeMarks_;
  return found;
}

void PathFinder::appendToPath(Waypoint* w) {
  ++w->routeMarks_;
  arrayOfPath.emplace_back(w);
}

// Depth first with an explicit stack (city graphs are deeper than a thread's
// stack allows), visiting successors in the order next, left, right.
Waypoint* PathFinder::search(Waypoint* root, Waypoint* target) {
  if (root->isDirt) return nullptr;
  const Waypoint* rootOfRoute = rootPoint.get();
  struct Frame {
    Waypoint* node;
    int child;
  };
  std::vector<Frame> stack{{root, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.child == 3) {
      f.node->isDirt = true;
      stack.pop_back();
      if (stack.empty()) return nullptr;
      // The failed successor leaves the route again.
      --arrayOfPath.back()->routeMarks_;
      arrayOfPath.pop_back();
      continue;
    }
    const Ref<Waypoint>& link = f.child == 0 ? f.node->next : f.child == 1 ? f.node->left : f.node->right;
    ++f.child;
    Waypoint* s = link.get();
    if (!s || s == rootOfRoute || s->routeMarks_ > 0) continue;
    appendToPath(s);
    if (s == target) {
      for (Frame& g : stack) g.node->isInThePath = true;
      return target;
    }
    if (s->isDirt) {  // its own search would fail at once
      --s->routeMarks_;
      arrayOfPath.pop_back();
      continue;
    }
    stack.push_back({s, 0});
  }
  return nullptr;
}
