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
  // A finger's tap on the widget on `o`: a press and a release at its position on screen
  // (from the last layout), queued for the next frame and hit-tested there like any
  // touch. Refused, with the reason in `why`, when the widget takes no pointer now, does
  // not show on screen, shows less than kMinTapPixels across, or another widget is on top.
  static constexpr float kMinTapPixels = 12.f;
  bool tapWidget(SceneObject& o, std::string* why = nullptr);
  // A finger's swipe of `delta` pixels from the middle of the widget on `o` (a scroll
  // strip), within one frame; refused like a tap when the widget does not show.
  bool swipeWidget(SceneObject& o, const Vec2& delta, std::string* why = nullptr);
  // Straight to the widget on `o`, whatever covers it; false if it takes no pointer now.
  bool pressWidget(SceneObject& o);
  bool releaseWidget(SceneObject& o);
  bool clickWidget(SceneObject& o);

  Input& input() { return input_; }

 private:
  Input& input_;
};

}  // namespace engine
