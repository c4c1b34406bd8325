#pragma once
// The city heard around the listener: a quiet bed of far traffic everywhere,
// and wind with surf that grows towards the sea; and each AI car's engine, its
// pitch following the car's speed, and its horn when the bus blocks it.
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class AudioSource;
}
class TraficLightController;

class CityAmbience : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> hum;   // looped, flat
  engine::Ref<engine::AudioSource> wind;  // looped, flat
  float seaEdgeX = 1850.f;   // the coast runs north-south here, the sea east of it
  float windReach = 600.f;   // metres inland the wind still carries
  float humVolume = 0.22f;
  float windVolume = 0.3f;

  // The wind's share (0.1 inland .. 1 on the quay) for a listener at x.
  float windShare(float x) const;

  void onStart() override;
  void onFrame() override;
};

class CarSound : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> engineSource;  // looped, placed
  engine::Ref<engine::AudioSource> hornSource;    // placed
  float idlePitch = 0.8f;
  float pitchPerMetrePerSecond = 0.06f;
  float maxPitch = 2.2f;
  // Honks after standing this long with the player's bus just ahead of it.
  float patienceSeconds = 4.f;
  float blockedDistance = 14.f;

  float speed() const { return speed_; }

  void onStart() override;
  void onFrame() override;

 private:
  bool busAhead() const;
  engine::Vec3 last_{0.f};
  bool seen_ = false;
  float speed_ = 0.f;
  float waited_ = 0.f;
};

class CrossingBeep : public engine::Component {
 public:
  engine::Ref<TraficLightController> light;
  engine::Ref<engine::AudioSource> beep;  // placed
  float interval = 0.7f;                  // seconds between pips

  void onFrame() override;

 private:
  float since_ = 1e9f;
};
