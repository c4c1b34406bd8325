/*
 * Shapes one looping sound from the bus controller's engine speed and throttle. startEngine()
 * raises a flag, and onFrame() then plays the loop and updates it until the controller goes
 * inactive, which clears the flag. Another startEngine() call is needed after that.
 */
#include "vehicle/engine_sound.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace vehicle {

void EngineSound::onStart() { controller_ = object().componentInParent<BusPhysicsController>(); }

float EngineSound::engineSpeed() const {
  auto* c = controller_.get();
  return c ? c->engineSpeed() : 0.f;
}

engine::AudioSource* EngineSound::loop() {
  if (!source) source = object().component<engine::AudioSource>();
  return source.get();
}

void EngineSound::onDisable() {
  // The running flag is left alone, so the loop can resume when this component is enabled again.
  if (engine::AudioSource* s = source.get()) s->stop();
}

void EngineSound::onFrame() {
  auto* c = controller_.get();
  engine::AudioSource* s = loop();
  if (!c || !s) return;
  // Running only while the bus is being driven.
  if (running_ && !c->isActiveAndEnabled()) running_ = false;
  if (!running_) {
    if (s->isPlaying()) s->stop();
    return;
  }
  const auto& t = c->tuning;
  // At least 1, so equal idle and maximum speeds cannot divide by zero.
  const float span = std::max(t.maxRpm - t.idleRpm, 1.f);
  const float k = std::clamp((std::abs(c->engineSpeed()) - t.idleRpm) / span, 0.f, 1.f);
  const float dt = engine::Engine::get().clock().deltaTime();
  // A 0.02 s frame closes 12% of the gap; the cap at 1 stops long frames overshooting.
  load_ += (std::clamp(std::abs(c->throttleInput), 0.f, 1.f) - load_) * std::min(1.f, dt * 6.f);
  pitch_ = minPitch + (maxPitch - minPitch) * k;
  // Louder with the revs and louder again under load.
  volume_ = idleVolume + (fullVolume - idleVolume) * std::clamp(0.55f * k + 0.45f * load_, 0.f, 1.f);
  if (!s->isPlaying()) {
    s->loop = true;
    s->pitch = pitch_;
    s->volume = volume_;
    s->play();
  } else {
    s->setPitch(pitch_);
    s->setVolume(volume_);
  }
}

}  // namespace vehicle
