#pragma once
// One traffic light: runs its lamp cycle red → green → yellow and tells the AI
// cars in its stopping area which light they wait at.
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class TraficLightController : public engine::Component {
 public:
  enum class TraficLightStatus { red = 0, green = 1, yellow = 2 };

  float traficLightTime = 15.f;  // red phase; green lasts 2 s less, yellow 2 s
  TraficLightStatus currentStatus = TraficLightStatus::red;
  TraficLightStatus nextStatus = TraficLightStatus::red;
  std::vector<engine::Ref<engine::MeshRenderer>> listOfLights;  // red, yellow, green
  std::shared_ptr<engine::Material> materialRedLight, materialYellowLight, materialGreenLight, materialLightOff;

  static constexpr float kYellowSeconds = 2.f;

  void onStart() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerLeave(engine::Collider& other) override;

  void ChangeLight();

 private:
  void setLamp(size_t index, const std::shared_ptr<engine::Material>& m);
  // When the running phase was due to begin: the next change is timed from there,
  // so a light whose changes land late in a frame never drifts against the
  // other lights of its crossing.
  double phaseDue_ = 0.0;
};
