#pragma once
// The engine's sound: follows the bus's engine speed and throttle, bending the
// pitch and the loudness of the engine loop. The loop runs while the bus's
// controller is enabled (set up for driving) and stops when it is switched off.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class AudioSource;
}

namespace vehicle {

class BusPhysicsController;

class EngineSound : public engine::Component {
 public:
  float minPitch = 0.6f;  // at idle
  float maxPitch = 2.5f;  // at the fuel cut
  float idleVolume = 0.35f;
  float fullVolume = 0.85f;  // at the fuel cut, pulling hard
  // The engine loop; unset means the first source on this object.
  engine::Ref<engine::AudioSource> source;

  float engineSpeed() const;  // rpm, negative in reverse
  float pitch() const { return pitch_; }
  float volume() const { return volume_; }

  void onStart() override;
  void onFrame() override;
  void onDisable() override;

 private:
  engine::AudioSource* loop();
  engine::Ref<BusPhysicsController> controller_;
  float pitch_ = 1.f;
  float volume_ = 0.f;
  float load_ = 0.f;  // the throttle, smoothed
};

}  // namespace vehicle
