#pragma once
// Gameplay recording. No recorder is available: every query answers false and
// starting or stopping does nothing; recording buttons hide or grey out.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}

class VantuRecGamePlay : public engine::Component {
 public:
  enum class VantuRecGamePlayPosition : int {
    TOP_LEFT = 0, MIDDLE_LEFT = 1, BOTTOM_LEFT = 2, BOTTOM_CENTER = 3,
    BOTTOM_RIGHT = 4, MIDDLE_RIGHT = 5, TOP_RIGHT = 6, TOP_CENTER = 7
  };
  engine::Ref<engine::SceneObject> recGamePlayCanvas;
  engine::Ref<engine::SceneObject> imageBlinkFaceCam;
  engine::Ref<engine::SceneObject> imageBlinkScreenOnly;
  engine::Ref<engine::SceneObject> stopButtonFaceCam;
  engine::Ref<engine::SceneObject> stopButtonScreenOnly;

  // Run by the hub when it is created.
  void Initialise();
  void ShowRecGamePlay(VantuRecGamePlayPosition = VantuRecGamePlayPosition::TOP_LEFT) {}
  void StartRecording() {}
  void StopRecording() {}
  bool ShowCamPreview() { return false; }
  bool RecordingAvailable() { return false; }
  bool IsRecording() { return false; }
};

class VantuRecGamePlayButton : public engine::Component {
 public:
  enum class ButtonStyle : int { HIDE_BUTTON = 0, DISABLE_BUTTON = 1 };
  VantuRecGamePlay::VantuRecGamePlayPosition cameraPosition = VantuRecGamePlay::VantuRecGamePlayPosition::TOP_LEFT;
  ButtonStyle ifRecodingNotSupported = ButtonStyle::HIDE_BUTTON;

  void onEnable() override;
  void onDisable() override;
  void UpdateButtonState(bool recordingAvailable);
  void StartRecording();
  void OnSocialInformation();

 private:
  int subscription_ = 0;
};
