/*
 * Turns pointer holds and wheel drags into held input axes. Pointer events only change the held
 * state and angle; onFrame then eases the value and writes the axis, with the control's own
 * address as the source. Disabling resets the state and clears the axis at once, since no later
 * frame can be relied on to do it.
 */
#include "engine/widgets/on_screen_controls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/layout_rect.hpp"

namespace engine {

namespace {
void writeAxis(const void* src, const std::string& axis, float v) {
  Input* in = Engine::get().system<Input>();
  if (!in) return;
  // Zero gives up this source's hold rather than holding the axis at 0.
  if (v == 0.f) in->clearHeldAxis(src);
  else in->setHeldAxis(src, axis, v);
}
// Stops at the target instead of overshooting, however large the step.
float approach(float v, float target, float step) {
  return v < target ? std::min(target, v + step) : std::max(target, v - step);
}
}  // namespace

void AxisButton::onFrame() {
  const float target = held_ > 0 ? value : 0.f;
  current_ = rate > 0.f ? approach(current_, target, rate * Engine::get().clock().unscaledDeltaTime()) : target;
  writeAxis(this, axis, current_);
}

void AxisButton::onDisable() {
  held_ = 0;
  current_ = 0.f;
  writeAxis(this, axis, 0.f);
}

Vec2 OnScreenWheel::centreOnScreen(const PointerInfo& p) const {
  const LayoutRect* r = object().component<LayoutRect>();
  if (!r) return p.position;
  const Vec2 c = Vec2(r->toCanvas() * glm::vec3((r->rectMin() + r->rectMax()) * 0.5f, 1.f));
  // Canvas y runs up and screen y down, hence the flip after scaling to pixels.
  return Vec2(c.x * p.canvasScale, p.screenHeight - c.y * p.canvasScale);
}

void OnScreenWheel::pointerDown(const PointerInfo& p) {
  held_ = true;
  const Vec2 d = p.position - centreOnScreen(p);
  lastPointerAngle_ = std::atan2(d.y, d.x);
}

void OnScreenWheel::drag(const PointerInfo& p) {
  if (!held_) return;
  const Vec2 d = p.position - centreOnScreen(p);
  // The last angle is kept, so the next drag farther out measures from it.
  if (glm::length(d) < 4.f) return;  // too near the hub to tell a direction
  const float a = std::atan2(d.y, d.x);
  float delta = a - lastPointerAngle_;
  // Takes the short way across the ±180° seam: 170° to -170° is -340° raw, but +20° here.
  if (delta > float(M_PI)) delta -= 2.f * float(M_PI);
  if (delta < -float(M_PI)) delta += 2.f * float(M_PI);
  lastPointerAngle_ = a;
  // Screen y runs down, so a positive angle is a clockwise turn.
  angle_ = std::clamp(angle_ + glm::degrees(delta), -maxAngle, maxAngle);
}

void OnScreenWheel::onFrame() {
  if (!held_) angle_ = approach(angle_, 0.f, returnSpeed * Engine::get().clock().unscaledDeltaTime());
  // Negated because angle_ is positive clockwise while rotation about z is counter-clockwise.
  transform().setLocalEulerAngles(Vec3(0.f, 0.f, -angle_));
  writeAxis(this, axis, maxAngle > 0.f ? angle_ / maxAngle : 0.f);
}

void OnScreenWheel::onDisable() {
  held_ = false;
  angle_ = 0.f;
  writeAxis(this, axis, 0.f);
}

}  // namespace engine
