#pragma once
// What a widget does with a pointer (mouse or one finger). The widget system
// sends the press to the topmost hit widget's nearest handler; drags go to the
// nearest handler that takes them (a scroll strip takes over from a button).
#include "engine/math.hpp"

namespace engine {

class SceneObject;

struct PointerInfo {
  int id = 0;
  Vec2 position{0.f};  // framebuffer pixels, top-left origin
  Vec2 delta{0.f};     // since the last event of this pointer
  float canvasScale = 1.f;  // of the canvas the widget is on
  float screenHeight = 0.f;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // Interactable now (enabled, active, not switched off).
  virtual bool acceptsPointer() const = 0;
  virtual void pointerDown(const PointerInfo&) {}
  // `inside`: released over the widget that was pressed (a click follows).
  virtual void pointerUp(const PointerInfo&, bool inside) {}
  virtual void pointerClick(const PointerInfo&) {}
  // Drags: return true from wantsDrag to receive them.
  virtual bool wantsDrag() const { return false; }
  virtual void dragBegin(const PointerInfo&) {}
  virtual void drag(const PointerInfo&) {}
  virtual void dragEnd(const PointerInfo&) {}
};

// The first handler on `o` (in component order), or null.
PointerHandler* pointerHandlerOn(SceneObject& o);
// Presses, releases or clicks `o` as a pointer would (scripted input, autopilot).
// False when the object has no handler that accepts a pointer now.
bool pressObject(SceneObject& o);
bool releaseObject(SceneObject& o);
bool clickObject(SceneObject& o);

}  // namespace engine
