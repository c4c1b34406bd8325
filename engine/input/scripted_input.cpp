/*
 * Drives widgets from code, either by queuing pointer events as a finger would or by acting on the
 * object directly. Taps and swipes go through Input's queue, so they take effect at its next
 * beginFrame and not before the call returns.
 */
#include "engine/input/scripted_input.hpp"

#include <memory>

#include "engine/scene_object.hpp"
#include "engine/widgets/graphic.hpp"
#include "engine/widgets/pointer_handler.hpp"
#include "engine/widgets/widget_system.hpp"

namespace engine {

namespace {
// A touch of its own, so it never meets the mouse or a held finger.
constexpr int kTapPointer = 1 << 20;

Input& engineInput() {
  // Uses the engine's Input when there is one; otherwise adds one that polls no devices, which the
  // engine then owns.
  Engine& e = Engine::get();
  if (Input* in = e.system<Input>()) return *in;
  return e.addSystem(std::make_unique<Input>(false));
}
}  // namespace

ScriptedInput::ScriptedInput() : input_(engineInput()) {}

bool ScriptedInput::tapWidget(SceneObject& o, std::string* why) {
  // `why` may be null and is written only on refusal.
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  PointerHandler* h = pointerHandlerOn(o);
  if (!h) return refuse("it is no pointer widget");
  if (!h->acceptsPointer()) return refuse("it takes no pointer now");
  WidgetSystem* widgets = Engine::get().system<WidgetSystem>();
  if (!widgets) return refuse("there are no widgets on screen");
  const std::optional<WidgetSystem::TapPoint> at = widgets->tapPoint(o);
  if (!at) return refuse("it does not show on screen");
  if (at->minSide < kMinTapPixels)
    return refuse("it shows only " + std::to_string(int(at->minSide)) + " pixels across");
  // The widget must be the one a press at that point reaches, otherwise the tap would land on
  // something else. The refusal names the covering graphic if there is one.
  if (widgets->pressedAt(at->position) != dynamic_cast<Component*>(h)) {
    const Graphic* top = widgets->hitTest(at->position);
    return refuse(top ? "'" + top->object().path() + "' is on top of it" : "a press there reaches nothing");
  }
  // Both are queued together, so the whole tap arrives in one frame, in this order.
  input_.queuePointer({PointerEvent::Kind::down, kTapPointer, at->position});
  input_.queuePointer({PointerEvent::Kind::up, kTapPointer, at->position});
  return true;
}

bool ScriptedInput::swipeWidget(SceneObject& o, const Vec2& delta, std::string* why) {
  WidgetSystem* widgets = Engine::get().system<WidgetSystem>();
  const std::optional<WidgetSystem::TapPoint> at = widgets ? widgets->tapPoint(o) : std::nullopt;
  if (!at) {
    if (why) *why = "it does not show on screen";
    return false;
  }
  input_.queuePointer({PointerEvent::Kind::down, kTapPointer, at->position});
  // The finger is lifted where the move ended; `delta` is in framebuffer pixels, like the tap
  // point.
  input_.queuePointer({PointerEvent::Kind::move, kTapPointer, at->position + delta});
  input_.queuePointer({PointerEvent::Kind::up, kTapPointer, at->position + delta});
  return true;
}

// These three queue no pointer events here and skip tapWidget's checks for size and overlap.
bool ScriptedInput::pressWidget(SceneObject& o) { return pressObject(o); }
bool ScriptedInput::releaseWidget(SceneObject& o) { return releaseObject(o); }
bool ScriptedInput::clickWidget(SceneObject& o) { return clickObject(o); }

}  // namespace engine
