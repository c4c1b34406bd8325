#pragma once
// The engine's sound: follows the bus's engine speed and throttle, bending the
// pitch and the loudness of the engine loop. The loop starts when the bus is
// set up for driving and stops once its controller is switched off (the garage).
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
  // Starts the engine; it runs until the bus's controller is switched off.
  void startEngine() { running_ = true; }
  bool running() const { return running_; }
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
  bool running_ = false;
};

}  // namespace vehicle
