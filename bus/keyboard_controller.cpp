/*
 * Turns key presses into changes on the current bus, at most one shortcut per frame in the order
 * of the else-if chain. Doors and hand brake go through the HUD toggles found at start, while the
 * indicators are called by name on the bus's lights. The bus is asked for at each press, so a
 * change of bus needs no new binding here.
 */
#include "bus/keyboard_controller.hpp"

#include "bus/control_settings.hpp"
#include "bus/door_controller.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/selectable.hpp"
#include "play/current_bus.hpp"

namespace {
engine::Toggle* toggleNamed(engine::Scene& s, const char* name) {
  engine::SceneObject* o = s.findObject(name, true);
  return o ? o->component<engine::Toggle>() : nullptr;
}
}  // namespace

void KeyboardController::onStart() {
  toggleDoors = toggleNamed(scene(), "ToggleDoors");
  toggleHandBrake = toggleNamed(scene(), "ToggleHandBrake");
  // Sets the stored sensitivity on the axes as the scene starts, before any option is touched.
  if (auto* input = engine::Engine::get().system<engine::Input>()) controls::applyKeyboardRates(*input);
}

engine::SceneObject* KeyboardController::lightsObject() {
  engine::SceneObject* bus = currentBusObject();
  engine::Transform* lights = bus ? bus->transform().findChild("Lights") : nullptr;
  return lights ? &lights->object() : nullptr;
}

DoorController* KeyboardController::GetDoorController() {
  engine::SceneObject* bus = currentBusObject();
  return bus ? bus->component<DoorController>() : nullptr;
}

void KeyboardController::indicator(const char* operation, bool on) {
  // The lamps answer by name, as they do to the HUD's indicator toggles.
  if (engine::SceneObject* lights = lightsObject()) engine::callByName(*lights, operation, on);
}

void KeyboardController::onFrame() {
  auto* input = engine::Engine::get().system<engine::Input>();
  if (!input) return;
  // While the game is paused nothing on the bus may change.
  if (engine::Engine::get().clock().timeScale() == 0.f) return;
  using engine::Key;
  if (input->pressed(Key::LeftShift)) {
    // The other side is put out first, so the keyboard does not leave both blinking. With the
    // right side on, one press of Left Shift gives right off and left on; a second press gives
    // both off.
    directionalLightRightOn = false;
    indicator("OnDirectionalLightRightOnOff", false);
    directionalLightLeftOn = !directionalLightLeftOn;
    indicator("OnDirectionalLightLeftOnOff", directionalLightLeftOn);
  } else if (input->pressed(Key::RightShift)) {
    directionalLightLeftOn = false;
    indicator("OnDirectionalLightLeftOnOff", false);
    directionalLightRightOn = !directionalLightRightOn;
    indicator("OnDirectionalLightRightOnOff", directionalLightRightOn);
  } else if (input->pressed(Key::D)) {
    DoorController* doors = GetDoorController();
    // The new state is the opposite of the doors' last request, not of the toggle. The doors are
    // not called here; the change is made on the toggle, so the HUD shows it.
    if (doors && toggleDoors) toggleDoors->setIsOn(!doors->doorOpened);
  } else if (input->pressed(Key::Space)) {
    if (engine::Toggle* hb = toggleHandBrake.get()) {
      hb->setIsOn(!hb->isOn);
      // Comes after the flip, because the toggle's new state is what the bus receives.
      setCurrentBusHandBrake(hb->isOn ? 1.f : 0.f);
    }
  }
}
