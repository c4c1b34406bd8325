#pragma once
// Input driven by code: the autopilot and tests set axes, press keys and press
// or click widgets by their object, through the same paths as the player.
#include <string>

#include "engine/input/input.hpp"

namespace engine {

class SceneObject;

class ScriptedInput {
 public:
  // Uses the engine's Input system (adding one when there is none).
  ScriptedInput();
  explicit ScriptedInput(Input& input) : input_(input) {}

  void setAxis(const std::string& axis, float value) { input_.setScriptedAxis(axis, value); }
  void clearAxes() { input_.clearScriptedAxes(); }
  // Take effect at the next frame start.
  void pressKey(Key k) { input_.queueKey(k, true); }
  void releaseKey(Key k) { input_.queueKey(k, false); }
  void tapKey(Key k) {  // pressed and released within one frame
    pressKey(k);
    releaseKey(k);
  }
  // A pointer at a framebuffer position (goes through hit-testing).
  void touch(int id, PointerEvent::Kind kind, const Vec2& px) { input_.queuePointer({kind, id, px}); }
  // Straight to the widget on `o`, whatever covers it; false if it takes no pointer now.
  bool pressWidget(SceneObject& o);
  bool releaseWidget(SceneObject& o);
  bool clickWidget(SceneObject& o);

  Input& input() { return input_; }

 private:
  Input& input_;
};

}  // namespace engine
