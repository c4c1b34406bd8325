#pragma once
// The device back key (read as Escape) on phones and tablets: one action per press.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}

class DeviceBackButton : public engine::Component {
 public:
  enum class Action : int { exit = 0, custom = 1 };

  Action action = Action::exit;
  engine::Ref<engine::SceneObject> targetObject;  // receiver for custom
  std::string functionTarget;                     // operation for custom
  bool blocked = false;                           // fired; waits for the key to go up

  void onFrame() override;
  void performAcition();
  // One frame of the back key: fires on the first frame it is held.
  void handleBackKey(bool held);
};
