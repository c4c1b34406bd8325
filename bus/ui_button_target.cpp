/*
 * Attaches itself at creation to the toggle on its own object, or to the button if there is no
 * toggle, and passes each event on by name. A toggle's event carries its new value, a button's
 * carries none.
 */
#include "bus/ui_button_target.hpp"

#include "engine/registry.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/selectable.hpp"

namespace {
// Both the target object and the operation must match; a scene call to another object, or to
// another operation here, does not stop the listener from being added.
bool boundInScene(const engine::EventList& list, const engine::SceneObject& self, const char* op) {
  for (const auto& c : list.calls)
    if (c.target.get() == &self && c.operation == op) return true;
  return false;
}
}  // namespace

void UiButtonTarget::onCreate() {
  // The listeners hold this reference and test it at each event, so one that no longer finds the
  // component does nothing.
  engine::Ref<UiButtonTarget> self(this);
  if (auto* t = object().component<engine::Toggle>()) {
    if (!boundInScene(t->onValueChanged, object(), "OnToggleChange"))
      t->onValueChanged.listeners.push_back([self](const engine::Value& v) {
        if (UiButtonTarget* s = self.get()) s->OnToggleChange(engine::ArgOf<bool>::get(v));
      });
  } else if (auto* b = object().component<engine::Button>()) {
    if (!boundInScene(b->onClick, object(), "OnButtonClicked"))
      b->onClick.listeners.push_back([self](const engine::Value&) {
        if (UiButtonTarget* s = self.get()) s->OnButtonClicked();
      });
  }
}

void UiButtonTarget::OnToggleChange(bool value) {
  if (engine::SceneObject* t = target.get()) engine::callByName(*t, targetFunction, value);
}

void UiButtonTarget::OnButtonClicked() {
  if (engine::SceneObject* t = target.get()) engine::callByName(*t, targetFunction);
}
