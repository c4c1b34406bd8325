/*
 * Maps the engine speed of the bus controller found at or above this object to a pitch, and sets
 * it on the object's audio sources each frame.
 */
#include "vehicle/engine_sound.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace vehicle {

void EngineSound::onStart() { controller_ = object().componentInParent<BusPhysicsController>(); }

float EngineSound::engineSpeed() const {
  auto* c = controller_.get();
  return c ? c->engineSpeed() : 0.f;
}

void EngineSound::onFrame() {
  auto* c = controller_.get();
  if (!c) return;
  const auto& t = c->tuning;
  const float span = std::max(t.maxRpm - t.idleRpm, 1.f);
  // Reverse reports negative rpm, hence abs. With idle 600 and maximum 2400, 1500 rpm gives k 0.5
  // and, at the default limits, pitch 1.2.
  const float k = std::clamp((std::abs(c->engineSpeed()) - t.idleRpm) / span, 0.f, 1.f);
  pitch_ = minPitch + (maxPitch - minPitch) * k;
  for (auto* s : object().componentsOf<engine::AudioSource>()) s->setPitch(pitch_);
}

}  // namespace vehicle
