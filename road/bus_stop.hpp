#pragma once
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}
class Waypoint;

// A bus stop object. Its children include "BusSpawnPoint" (where a bus starts a
// mission) and "UpStopSign"; its waiting passengers are parented to it as well.
class BusStop : public engine::Component {
 public:
  std::string busStopName = "Bus Stop";          // shown by the travel planner
  engine::Ref<Waypoint> waypointParent;          // set when the owning waypoint starts
  engine::Ref<engine::SceneObject> stopSign;     // shown while the stop is to be served
  bool stopHere = false;                         // belongs to the running mission, not yet served
  bool stopDone = false;                         // served in the running mission

  static constexpr const char* kSpawnPointName = "BusSpawnPoint";
  static constexpr const char* kUpStopSignName = "UpStopSign";

  void onStart() override;
};
