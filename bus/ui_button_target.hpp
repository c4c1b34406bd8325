#pragma once
// A HUD relay: its toggle or button calls `targetFunction` on every component of
// `target`. It listens to the toggle or button on its own object by itself, so
// scene files need not bind OnToggleChange / OnButtonClicked (a binding they do
// make is not doubled).
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}

class UiButtonTarget : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  std::string targetFunction;

  void onCreate() override;

  void OnToggleChange(bool value);
  void OnButtonClicked();
};
