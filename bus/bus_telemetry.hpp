#pragma once
// What the gauges and lamps read about the player's bus, refreshed every
// 0.05 s of game time.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace vehicle {
class BusPhysicsController;
}

class BusTelemetry : public engine::Component {
 public:
  static float currentSpeed;      // km/h, negative backwards
  static float currentRMP;        // engine speed, rpm, negative in reverse
  static float currentTireForce;  // N along the last wheel's heading, 0 without grip

  static constexpr float kPeriod = 0.05f;

  engine::Ref<vehicle::BusPhysicsController> target;  // the player's bus, set at departure

  void onStart() override;
  void Refresh();
};
