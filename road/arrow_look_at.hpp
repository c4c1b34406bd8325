#pragma once
#include "engine/component.hpp"

// Turns its object towards the bus stop of the current target stop.
class ArrowLookAt : public engine::Component {
 public:
  void onPhysicsStep() override;
};
