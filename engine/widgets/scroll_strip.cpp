/*
 * Slides the content horizontally with the pointer and lets it coast after release. dragBegin
 * fixes the allowed range, drag moves within it and tracks a smoothed speed, dragEnd decides
 * whether that speed survives, and step spends it frame by frame. Both drag and step move through
 * moveTo, so they share the range set by the latest dragBegin.
 */
#include "engine/widgets/scroll_strip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace engine {

// The anchored position lives in the parent's space, so the parent's x scale counts as well as the
// canvas scale: 2 and 0.5 give 1 unit per pixel.
float ScrollStrip::unitsPerPixel(const PointerInfo& p) const {
  const LayoutRect* c = content.get();
  const Transform* parent = c ? c->transform().parent() : nullptr;
  const LayoutRect* pr = parent ? parent->object().component<LayoutRect>() : nullptr;
  float k = p.canvasScale;
  if (pr) k *= glm::length(Vec2(pr->toCanvas()[0]));
  return k > 0.f ? 1.f / k : 1.f;
}

void ScrollStrip::dragBegin(const PointerInfo&) {
  LayoutRect* c = content.get();
  LayoutRect* view = object().component<LayoutRect>();
  if (!c) return;
  dragging_ = true;
  velocity_ = 0.f;
  lastDragTime_ = Engine::get().clock().realTime();
  // Content may slide until its edges meet the viewport's; a position the game
  // set outside that range stays reachable during this drag.
  const float x = c->anchoredPosition.x;
  // These are offsets from the current position. A viewport of 0..300 over content at 0..1000
  // gives a = -700 and b = 0; content narrower than the viewport may swap their signs, hence the
  // min and max.
  float lo = 0.f, hi = 0.f;
  if (view && c->transform().parent() == &view->transform()) {
    const float left = c->localPivotPosition().x + c->rectMin().x;
    const float right = c->localPivotPosition().x + c->rectMax().x;
    const float a = view->rectMax().x - right, b = view->rectMin().x - left;
    lo = std::min(a, b);
    hi = std::max(a, b);
  }
  minX_ = x + std::min(lo, 0.f);
  maxX_ = x + std::max(hi, 0.f);
}

void ScrollStrip::drag(const PointerInfo& p) {
  LayoutRect* c = content.get();
  if (!c || !dragging_) return;
  const float dx = p.delta.x * unitsPerPixel(p);
  const double now = Engine::get().clock().realTime();
  const float dt = float(now - lastDragTime_);
  lastDragTime_ = now;
  const float before = c->anchoredPosition.x;
  moveTo(before + dx);
  // Measured after clamping, so pushing against an end builds up no speed.
  const float moved = c->anchoredPosition.x - before;
  // Smoothed speed of the finger, for the flick after release.
  if (dt > 0.f) velocity_ = glm::mix(velocity_, moved / dt, 0.5f);
}

void ScrollStrip::dragEnd(const PointerInfo&) {
  dragging_ = false;
  if (!inertia) velocity_ = 0.f;
  // A finger that stopped before lifting leaves no flick.
  if (Engine::get().clock().realTime() - lastDragTime_ > 0.1) velocity_ = 0.f;
}

void ScrollStrip::onDisable() {
  dragging_ = false;
  velocity_ = 0.f;
}

void ScrollStrip::moveTo(float x) {
  if (LayoutRect* c = content.get()) c->anchoredPosition.x = std::clamp(x, minX_, maxX_);
}

void ScrollStrip::step(float realDt) {
  LayoutRect* c = content.get();
  if (dragging_ || !c || velocity_ == 0.f || realDt <= 0.f) return;
  const float before = c->anchoredPosition.x;
  moveTo(before + velocity_ * realDt);
  if (c->anchoredPosition.x == before) velocity_ = 0.f;  // hit an end
  // Raising the rate to the elapsed seconds makes the decay independent of frame rate: two
  // half-second steps equal one full second.
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), realDt);
  // Exponential decay only creeps towards zero, so slow motion is cut off here.
  if (std::fabs(velocity_) < 1.f) velocity_ = 0.f;
}

}  // namespace engine
