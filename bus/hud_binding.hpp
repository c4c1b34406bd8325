#pragma once
// Points the HUD at the bus being set up for driving: the lamp toggles at its
// "Lights", the doors toggle at the bus, the camera button at the main camera;
// then its driver input, the telemetry and the fall check. Place one in the
// game scene; it adds itself to the vehicle manager's driving steps.
#include "engine/component.hpp"

namespace engine {
class SceneObject;
}

class HudBinding : public engine::Component {
 public:
  static constexpr float kFallHeight = -50.f;  // below this the mission has failed

  void onStart() override;

  // The binding itself, for the bus now set up for driving.
  void bindBus(engine::SceneObject& bus);

 private:
  bool hooked_ = false;
};
