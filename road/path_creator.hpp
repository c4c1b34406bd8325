#pragma once
#include <memory>

#include "engine/component.hpp"

namespace engine {
struct ObjectTemplate;
}

// The waypoint placement tool's settings. At run time only debigMode matters: it
// gates the link lines of the waypoint overlay, and every waypoint clears it when
// it starts.
class PathCreator : public engine::Component {
 public:
  std::shared_ptr<const engine::ObjectTemplate> prefabWayPoint;  // template for new waypoints
  bool debugModeOn = true;
  bool mouseIsDown = false;
  int lastStreetId = 0;

  static bool debigMode;
};
