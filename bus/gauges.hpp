#pragma once
// The HUD's speedometer and tachometer: a needle and a number each, from the
// telemetry every physics step; and the per-view look of the gauges and the bus
// glass, run as one of the follow camera's view steps.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine
namespace vehicle {
class FollowCamera;
}

class SpeedometerController : public engine::Component {
 public:
  float maxDisplayedSpeed = 100.f;  // km/h at full deflection (270°)
  engine::Ref<engine::Text> textSpeed;
  engine::Ref<engine::Image> imageNeedle;
  float needleOffset = 0.f;  // degrees at zero speed

  // One update from a speed in km/h (negative backwards).
  void show(float currentSpeed);
  void onPhysicsStep() override;
};

class TachometerController : public engine::Component {
 public:
  float maxDisplayedRMP = 1000.f;  // scale divisor of the needle angle
  engine::Ref<engine::Text> textRMP;
  engine::Ref<engine::Image> imageNeedle;
  float needleOffset = 0.f;

  // One update from an engine speed in rpm (negative in reverse).
  void show(float currentRMP);
  void onPhysicsStep() override;
};

// The gauges under `hud` ("GameHUD", may be null) shown or hidden, and the glass
// alpha, for the camera's current view.
void applyViewLook(vehicle::FollowCamera& camera, engine::SceneObject* hud);

// Whole number, halves to the even neighbour, as the gauges show it.
int roundHalfEven(float v);
