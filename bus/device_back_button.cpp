/*
 * Polls the key on mobile devices, reduces a long hold to one event, and then quits or calls a
 * named operation on the target.
 */
#include "bus/device_back_button.hpp"

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/registry.hpp"
#include "engine/scene_object.hpp"
#include "ui/device_platform.hpp"

void DeviceBackButton::onFrame() {
  if (!DevicePlatform::IsMobile()) return;
  auto* input = engine::Engine::get().system<engine::Input>();
  if (input) handleBackKey(input->held(engine::Key::Escape));
}

void DeviceBackButton::handleBackKey(bool held) {
  // Held for three frames, the key fires on the first; releasing it re-arms the action.
  if (!held) {
    blocked = false;
  } else if (!blocked) {
    blocked = true;
    performAcition();
  }
}

void DeviceBackButton::performAcition() {
  switch (action) {
    case Action::exit: engine::Engine::get().requestQuit(); break;
    case Action::custom:
      if (engine::SceneObject* t = targetObject.get()) engine::callByName(*t, functionTarget);
      break;
  }
}
