#pragma once
#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/widgets/graphic.hpp"
#include "engine/widgets/pointer_handler.hpp"

namespace engine {

// A widget the player operates. The target graphic's tint shows pressed and
// non-interactable states.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  bool acceptsPointer() const override { return interactable && isActiveAndEnabled(); }
  bool isPressed() const { return pressed_ > 0; }
  void setInteractable(bool on);
  void onDisable() override;
  // Keeps the target graphic's tint in step with the state (called by the widget system).
  void refreshTint();

 protected:
  int pressed_ = 0;  // pointers holding it
  int lastState_ = -1;
};

class Button : public Selectable {
 public:
  EventList onClick;
  EventList onPress;
  EventList onRelease;

  void pointerDown(const PointerInfo&) override;
  void pointerUp(const PointerInfo&, bool inside) override;
  void pointerClick(const PointerInfo&) override;
  void onDisable() override;
};

// A switch. Its value-changed event fires on every change, including changes
// made from code while it is not interactable.
class Toggle : public Selectable {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;  // shown while on
  EventList onValueChanged;

  void setIsOn(bool on);
  // Without the event (restoring saved state).
  void setIsOnSilently(bool on);
  void onStart() override { showGraphic(); }
  void pointerDown(const PointerInfo&) override { ++pressed_; }
  void pointerUp(const PointerInfo&, bool) override { pressed_ = pressed_ > 0 ? pressed_ - 1 : 0; }
  void pointerClick(const PointerInfo&) override;

 private:
  void showGraphic();
};

}  // namespace engine
