#pragma once
#include "engine/component.hpp"

// A trigger volume on the boarding path inside the bus: a passenger crossing it
// heads for path point `nextIndex` (4 seats it).
class PassengerWaypoint : public engine::Component {
 public:
  int nextIndex = 0;

  void onTriggerEnter(engine::Collider& other) override;
};
