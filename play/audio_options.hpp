#pragma once
// The sound section of the garage: master, engine and effects volume in tenths,
// and mute, each change saved in the settings store and heard at once.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class AudioOptions : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> panel;  // shown and hidden by TogglePanel
  engine::Ref<engine::Text> masterText, engineText, effectsText, muteText;

  static constexpr float kStep = 0.1f;

  void TogglePanel();
  // `which` is "master", "engine" or "effects"; anything else changes nothing.
  void Louder(const std::string& which);
  void Quieter(const std::string& which);
  void ToggleMute();

  void onStart() override;

 private:
  void change(const std::string& which, float by);
  void refresh();
};
