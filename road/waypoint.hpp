#pragma once
// A node of the road graph: up to three one-way links, an optional bus stop and
// the route marks the route search sets.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
class Transform;
class MeshRenderer;
}  // namespace engine
class BusStop;
class PathFinder;

class Waypoint : public engine::Component {
 public:
  engine::Ref<Waypoint> next;   // straight on
  engine::Ref<Waypoint> left;   // turning left
  engine::Ref<Waypoint> right;  // turning right
  engine::Ref<engine::SceneObject> busStop;  // the stop object that belongs here, may be empty
  engine::Ref<BusStop> busStopComponent;     // set at start from busStop
  engine::Transform* arrowNext = nullptr;    // link markers, shown only in the editor overlay
  engine::Transform* arrowLeft = nullptr;
  engine::Transform* arrowRight = nullptr;
  std::vector<engine::Ref<engine::MeshRenderer>> listOfMeshRenderes;  // marker meshes, hidden in play
  bool isInThePath = false;  // on the current route
  bool isDirt = false;       // the current search found no way to the target from here

  // Off-route waypoints the bus entered in a row; shared by every waypoint.
  static int WRONGWAY_COUNT;

  // Object names carry the id: "WayPoint_" + decimal id.
  static constexpr const char* kNamePrefix = "WayPoint_";
  static std::string nameForId(int id) { return kNamePrefix + std::to_string(id); }

  void onStart() override;
  void onTriggerEnter(engine::Collider& other) override;

  // The stop that belongs here: the one found at start, else the stop object's own
  // (before this waypoint has started). Marking stops and choosing the next one both
  // go by this.
  BusStop* stop() const;

 private:
  friend class PathFinder;
  int routeMarks_ = 0;  // how often the route holds this waypoint, kept during a search
};
