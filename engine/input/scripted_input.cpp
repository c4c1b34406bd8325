/*
 * Finds or creates the Input that scripted control writes to, and forwards widget presses to the
 * pointer handler functions.
 */
#include "engine/input/scripted_input.hpp"

#include <memory>

#include "engine/widgets/pointer_handler.hpp"

namespace engine {

namespace {
Input& engineInput() {
  Engine& e = Engine::get();
  if (Input* in = e.system<Input>()) return *in;
  // Device polling is off here, so only queued and scripted input reaches this instance.
  return e.addSystem(std::make_unique<Input>(false));
}
}  // namespace

ScriptedInput::ScriptedInput() : input_(engineInput()) {}

bool ScriptedInput::pressWidget(SceneObject& o) { return pressObject(o); }
bool ScriptedInput::releaseWidget(SceneObject& o) { return releaseObject(o); }
bool ScriptedInput::clickWidget(SceneObject& o) { return clickObject(o); }

}  // namespace engine
