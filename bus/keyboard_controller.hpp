#pragma once
// Desktop shortcuts: Left/Right Shift for the indicators, D for the doors, Space
// for the hand brake; the first of them pressed this frame acts.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
class Toggle;
}  // namespace engine
class DoorController;

class KeyboardController : public engine::Component {
 public:
  bool directionalLightLeftOn = false;   // the keyboard's own record
  bool directionalLightRightOn = false;
  engine::Ref<engine::Toggle> toggleDoors;      // "ToggleDoors", found at start
  engine::Ref<engine::Toggle> toggleHandBrake;  // "ToggleHandBrake", found at start

  void onStart() override;
  void onFrame() override;

  // The current bus's "Lights" child, which carries the lamps' controller;
  // looked up at each use.
  static engine::SceneObject* lightsObject();
  // The door controller of the current bus; looked up at each use.
  static DoorController* GetDoorController();

 private:
  static void indicator(const char* operation, bool on);
};
