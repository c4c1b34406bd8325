/*
 * Drives three independent kinds of city sound, frame by frame. The ambience follows the main
 * camera, each car derives its engine pitch from how far it moved since the last frame and honks
 * when held up by the bus, and the crossing beeps while its light is red. Missing sound sources
 * are skipped.
 */
#include "play/city_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "play/current_bus.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"

float CityAmbience::windShare(float x) const {
  const float inland = std::max(0.f, seaEdgeX - x);
  // With the default fields, x = 1550 is 300 inland, half the reach, and gives 0.1 + 0.9 × 0.5 =
  // 0.55. The lower bound of 1 on the reach prevents a division by zero.
  return 0.1f + 0.9f * std::clamp(1.f - inland / std::max(windReach, 1.f), 0.f, 1.f);
}

void CityAmbience::onStart() {
  for (engine::AudioSource* s : {hum.get(), wind.get()})
    if (s) {
      s->setLoop(true);
      if (!s->isPlaying()) s->play();
    }
  onFrame();
}

void CityAmbience::onFrame() {
  engine::Transform* cam = mainCameraTransform();
  const float x = cam ? cam->position().x : transform().position().x;
  if (engine::AudioSource* h = hum.get()) h->setVolume(humVolume);
  if (engine::AudioSource* w = wind.get()) w->setVolume(windVolume * windShare(x));
}

void CarSound::onStart() {
  last_ = transform().position();
  seen_ = true;
  if (engine::AudioSource* e = engineSource.get()) {
    e->setLoop(true);
    e->setPitch(idlePitch);
    if (!e->isPlaying()) e->play();
  }
}

bool CarSound::busAhead() const {
  // A driven car knows when the bus stands in its way; otherwise look ahead.
  if (auto* v = object().component<TrafficSystemVehicle>()) return v->busAhead();
  engine::SceneObject* bus = currentBusObject();
  if (!bus || !bus->activeInHierarchy()) return false;
  const engine::Vec3 to = bus->transform().position() - transform().position();
  const float d = glm::length(to);
  // The lower distance limit keeps the division valid when both stand on one spot. A dot product
  // above 0.7 means within about 45 degrees of straight ahead.
  return d < blockedDistance && d > 0.01f && glm::dot(to / d, transform().forward()) > 0.7f;
}

void CarSound::onFrame() {
  const float dt = engine::Engine::get().clock().deltaTime();
  if (dt <= 0.f) return;  // paused: nothing moves
  const engine::Vec3 p = transform().position();
  const float v = seen_ ? glm::length(p - last_) / dt : 0.f;
  last_ = p;
  seen_ = true;
  // Smoothed, so one jumpy step does not make the engine yelp.
  speed_ += (v - speed_) * std::min(1.f, dt * 4.f);
  if (engine::AudioSource* e = engineSource.get())
    e->setPitch(std::min(maxPitch, idlePitch + pitchPerMetrePerSecond * speed_));

  // Moving, or a clear road, resets the wait at once.
  waited_ = speed_ < 0.5f && busAhead() ? waited_ + dt : 0.f;
  if (waited_ >= patienceSeconds) {
    if (engine::AudioSource* h = hornSource.get()) h->play();
    // With 4 seconds of patience this is -8, so a car that stays blocked honks again after 12
    // seconds.
    waited_ = -2.f * patienceSeconds;  // a pause before it honks again
  }
}

void CrossingBeep::onFrame() {
  TraficLightController* l = light.get();
  engine::AudioSource* b = beep.get();
  if (!l || !b) return;
  if (l->currentStatus != TraficLightController::TraficLightStatus::red) {
    since_ = 1e9f;  // the first pip comes as the light turns red
    return;
  }
  since_ += engine::Engine::get().clock().deltaTime();
  if (since_ < interval) return;
  since_ = 0.f;
  b->play();
}
