/*
 * Tracks press, release and click state for buttons and toggles, and lets code drive an object's
 * pointer handler in the same down, up, click order that a real pointer follows. The shared state
 * is pressed_, which the down and up handlers count and refreshTint turns into a tint. Disabling a
 * widget clears the count, so a later pointer up finds nothing left to release.
 */
#include "engine/widgets/selectable.hpp"

#include "engine/scene_object.hpp"

namespace engine {

PointerHandler* pointerHandlerOn(SceneObject& o) {
  for (auto& c : o.components())
    if (auto* h = componentAs<PointerHandler>(c.get()); h && !c->destroyed()) return h;
  return nullptr;
}

bool pressObject(SceneObject& o) {
  PointerHandler* h = pointerHandlerOn(o);
  if (!h || !h->acceptsPointer()) return false;
  h->pointerDown(PointerInfo{});
  return true;
}
bool releaseObject(SceneObject& o) {
  PointerHandler* h = pointerHandlerOn(o);
  if (!h) return false;
  h->pointerUp(PointerInfo{}, true);
  return true;
}
bool clickObject(SceneObject& o) {
  PointerHandler* h = pointerHandlerOn(o);
  if (!h || !h->acceptsPointer()) return false;
  PointerInfo p;
  h->pointerDown(p);
  h->pointerUp(p, true);
  // Asked again, because the down and up callbacks may have made the widget stop accepting
  // pointers.
  if (h->acceptsPointer()) h->pointerClick(p);
  return true;
}

void Selectable::setInteractable(bool on) {
  interactable = on;
  if (!on) pressed_ = 0;
}

void Selectable::onDisable() { pressed_ = 0; }

void Selectable::refreshTint() {
  const int state = !interactable ? 2 : pressed_ > 0 ? 1 : 0;
  if (state == lastState_) return;
  lastState_ = state;
  if (Graphic* g = targetGraphic.get())
    g->crossFadeColor(state == 2 ? disabledTint : state == 1 ? pressedTint : Color(1.f), 0.1f, true, true);
}

void Button::pointerDown(const PointerInfo&) {
  ++pressed_;
  onPress.fire();
}

void Button::pointerUp(const PointerInfo&, bool) {
  // An up without a counted down, such as one after a disable, must not make the count negative or
  // fire onRelease again.
  if (pressed_ == 0) return;
  --pressed_;
  onRelease.fire();
}

void Button::pointerClick(const PointerInfo&) {
  if (acceptsPointer()) onClick.fire();
}

void Button::onDisable() {
  // A held button that goes away is released, so "held" effects (the horn) end.
  const bool wasHeld = pressed_ > 0;
  Selectable::onDisable();
  if (wasHeld) onRelease.fire();
}

void Toggle::setIsOn(bool on) {
  if (on == isOn) return;
  // Stored before the event fires, so listeners read the new value, and one that sets the same
  // value again stops at the check above.
  isOn = on;
  showGraphic();
  onValueChanged.fire(Value(on));
}

void Toggle::setIsOnSilently(bool on) {
  isOn = on;
  showGraphic();
}

void Toggle::pointerClick(const PointerInfo&) {
  if (acceptsPointer()) setIsOn(!isOn);
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn);
}

}  // namespace engine
