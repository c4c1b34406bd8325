#pragma once
// The bus's lamps, switched by swapping the materials of their renderers: the
// indicators blink on request, the night lamps follow the lights toggle, and the
// reversing and brake lamps follow the telemetry every physics step.
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

class LightsController : public engine::Component {
 public:
  using Lamps = std::vector<engine::Ref<engine::SceneObject>>;
  using MaterialPtr = std::shared_ptr<engine::Material>;

  static constexpr float kBlinkPeriod = 0.5f;  // seconds between lit and dark

  // Set with the bus.
  Lamps listOfDirectionalLightLeft, listOfDirectionalLightRight;
  Lamps listOfBackNightLight, listOfFrontNightLight;
  Lamps listOfRearLight;
  Lamps listOfBrakeLight;
  MaterialPtr materialDirecionalLight, materialBackNightLight, materialFrontNightLight, materialRearLight,
      materialBrakeLight;
  // Dark looks, captured from the lamps each time a group is lit.
  MaterialPtr materialDefaultDirecionalLight, materialDefaultBackNightLight, materialDefaultFrontNightLight,
      materialDefaultRearLight, materialDefaultBrakeLight;

  bool directionalLightLeftOn = false;
  bool directionalLightRightOn = false;
  bool rearLightOn = false;
  bool brakeLightOn = false;

  void OnDirectionalLightLeftOnOff(bool value);
  void OnDirectionalLightRightOnOff(bool value);
  void OnNighLightOnOff(bool value);
  void directionLight(bool left);
  void blinkDirectionalLightLeft();
  void blinkDirectionalLightRight();
  void offDirectionalLightLeft();
  void offDirectionalLightRight();
  void rearLights(bool on);
  void brakeLights(bool on);

  // The automatic lamps from a speed (km/h, signed), an engine speed (rpm, signed)
  // and a tyre force (N, positive forward).
  void followMotion(float speed, float rpm, float tireForce);

  void onPhysicsStep() override;
};
