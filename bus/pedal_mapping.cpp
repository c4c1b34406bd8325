/*
 * Computes the bus's inputs from one snapshot of axes and switches, keeping no state between
 * calls. The vertical axis is split into two pedal amounts, at most one of them above zero, and
 * the mode and speed then decide whether each becomes throttle or brake.
 */
#include "bus/pedal_mapping.hpp"

#include <algorithm>

DriverCommand mapDriverInput(const DriverState& s) {
  DriverCommand c;
  const float steer = std::clamp(s.steerAxis, -1.f, 1.f);
  const float forward = std::clamp(s.verticalAxis, 0.f, 1.f);
  const float reverse = std::clamp(-s.verticalAxis, 0.f, 1.f);

  if (s.handBrakeOn) {
    c.handBrake = 1.f;
    // The pedals still act: the bus pushes against the engaged brake.
    c.warnHandBrake = forward > 0.f || reverse > 0.f;
  }

  if (s.continuous) {
    // At speed -2 with the axis at 1, the result is full brake; once the speed rises to -0.1, the
    // same pedal becomes full throttle. Near standstill, pedal amounts up to 0.1 do nothing.
    if (s.speed > 0.1f) {
      c.throttle = forward;
      c.brake = reverse;
    } else if (reverse > 0.1f) {
      c.throttle = -reverse;
    } else if (forward > 0.1f) {
      if (s.speed < -0.1f) c.brake = forward;  // stop the backward roll first
      else c.throttle = forward;
    }
  } else if (!s.controlHeld) {
    c.throttle = forward;
    c.brake = reverse;
  } else {
    c.throttle = -reverse;
  }
  c.steer = steer * 0.5f;
  return c;
}
