/*
 * Poses a figure's four limbs each frame from named parameters, which PassengerController sets as
 * the passenger walks, climbs and sits. A parameter not yet set reads as false or 0, so a new
 * figure stands still.
 */
#include "play/passenger_animator.hpp"

#include <cmath>

#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"

bool PassengerAnimator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

float PassengerAnimator::getFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

void PassengerAnimator::onFrame() {
  const float dt = engine::Engine::get().clock().deltaTime();
  const bool walking = getBool("Walking");
  const bool seated = getBool("Seat");
  const float stairs = getFloat("WalkingStairs");
  // One stride is a full turn of 2π, and wrapping keeps the angle small. At 1.8 strides per second
  // a frame of 0.1 s adds about 1.13 radians.
  if (walking && !seated) phase_ = std::fmod(phase_ + dt * stepsPerSecond * 6.2831853f, 6.2831853f);

  const float swing = walking && !seated ? std::sin(phase_) : 0.f;
  // With stairs at 1 the swing is 28 + 22 = 50 degrees, and the legs are also shifted by -11, so
  // they move between -61 and 39.
  const float legAmp = swingDegrees + stairLiftDegrees * stairs;
  // Pitch per limb: legs swing opposite to each other, arms opposite to their leg.
  const float pitch[4] = {
      seated ? -90.f : swing * legAmp - stairs * stairLiftDegrees * 0.5f,
      seated ? -90.f : -swing * legAmp - stairs * stairLiftDegrees * 0.5f,
      seated ? -20.f : -swing * swingDegrees * 0.8f,
      seated ? -20.f : swing * swingDegrees * 0.8f,
  };
  for (int i = 0; i < 4; ++i)
    if (engine::Transform* limb = transform().findChild(kLimbNames[i]))
      limb->setLocalEulerAngles({pitch[i], 0.f, 0.f});
}
