#pragma once
// The engine's sound: follows the bus's engine speed and bends the pitch of the
// engine loop on the same object.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace vehicle {

class BusPhysicsController;

class EngineSound : public engine::Component {
 public:
  float minPitch = 0.6f;  // at idle
  float maxPitch = 1.8f;  // at the fuel cut

  float engineSpeed() const;  // rpm, negative in reverse
  float pitch() const { return pitch_; }

  void onStart() override;
  void onFrame() override;

 private:
  engine::Ref<BusPhysicsController> controller_;
  float pitch_ = 1.f;
};

}  // namespace vehicle
