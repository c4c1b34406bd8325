#pragma once
// On each bus: each physics step, the steering and pedal axes and the HUD hand
// brake become the inputs of the bus's physics controller.
#include <string>

#include "engine/component.hpp"
#include "engine/input/keys.hpp"
#include "engine/ref.hpp"

namespace engine {
class Toggle;
}
namespace vehicle {
class BusPhysicsController;
}

class DriverInput : public engine::Component {
 public:
  std::string steerAxis = "Horizontal";     // the throttle axis is always "Vertical"
  bool continuousForwardReverse = true;     // one pedal axis drives both ways
  engine::Key resetKey = engine::Key::Return;
  engine::Ref<engine::Toggle> handBrakeToggle;  // "ToggleHandBrake", found on first use
  engine::Ref<vehicle::BusPhysicsController> target;  // set at departure
  bool resetRequested = false;

  void onFrame() override;
  void onPhysicsStep() override;
  // The reset: the bus stands on the route at the last waypoint it passed.
  static void resetOntoRoute(vehicle::BusPhysicsController& c);
};
