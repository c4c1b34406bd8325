/*
 * Turns key states and raw stick readings into axis values from -1 to 1.
 */
#include "engine/input/axis.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void KeyAxis::step(bool negative, bool positive, float dt) {
  // Both keys held cancel out, and the value glides back to rest.
  const float target = (positive ? 1.f : 0.f) - (negative ? 1.f : 0.f);
  if (target != 0.f) {
    // Reversing starts from rest rather than gliding through the old side.
    if (value * target < 0.f) value = 0.f;
    value = target > 0.f ? std::min(target, value + riseRate * dt) : std::max(target, value - riseRate * dt);
  } else if (value > 0.f) {
    value = std::max(0.f, value - fallRate * dt);
  } else {
    value = std::min(0.f, value + fallRate * dt);
  }
}

float applyDeadZone(float v, float deadZone) {
  v = std::clamp(v, -1.f, 1.f);
  const float a = std::fabs(v);
  // The second test also avoids dividing by zero below.
  if (a <= deadZone || deadZone >= 1.f) return 0.f;
  // With a zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5.
  return std::copysign((a - deadZone) / (1.f - deadZone), v);
}

PadAxes padAxes(float stickX, float stickY, float lt, float rt, float deadZone) {
  PadAxes p;
  p.horizontal = applyDeadZone(stickX, deadZone);
  const float pedals = applyDeadZone(rt, deadZone) - applyDeadZone(lt, deadZone);
  // Stick y is positive down, hence the minus.
  p.vertical = std::clamp(-applyDeadZone(stickY, deadZone) + pedals, -1.f, 1.f);
  return p;
}

}  // namespace engine
