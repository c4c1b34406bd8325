#pragma once
// On the front section of an articulated bus: the rear section brakes with it.
// The rear has no throttle or steering of its own; the coupling pulls it.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace vehicle {
class BusPhysicsController;
}

class TrailerController : public engine::Component {
 public:
  engine::Ref<vehicle::BusPhysicsController> trailer;            // the rear section, set with the bus
  engine::Ref<vehicle::BusPhysicsController> vehicleController;  // the front section, found at start

  void onStart() override;
  void onFrame() override;
};
