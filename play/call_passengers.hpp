#pragma once
#include "engine/component.hpp"

// On the bus: opening the doors calls every waiting passenger of the stop whose
// passenger is nearest, if that stop belongs to the running mission.
class CallPassengers : public engine::Component {
 public:
  int minimalDistance = 20;  // exclusive reach, world units

  void PerformCallPassengers();
};
