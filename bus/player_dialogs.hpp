#pragma once
// The player's dialogs around the controls: the controls card (shown at the
// first launch, opened again from the garage and the pause panel), the options
// screen (graphics quality, master volume, steering sensitivity, on-screen
// steering style), and the confirmation before Quit leaves the game. On a
// desktop, Escape in the garage asks to quit and closes whatever dialog is open;
// the arrow keys and the mouse wheel step through the garage's buses.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Input;
class SceneObject;
class Text;
}  // namespace engine

class PlayerDialogs : public engine::Component {
 public:
  // Set with the scene.
  engine::Ref<engine::SceneObject> confirmQuit;
  engine::Ref<engine::SceneObject> helpCard;
  engine::Ref<engine::SceneObject> styleChooser;  // on the card: wheel or buttons, for touch players
  engine::Ref<engine::SceneObject> optionsPanel;
  engine::Ref<engine::Text> qualityText, volumeText, sensitivityText, styleText;
  // The two on-screen steering controls; one shows, as chosen.
  engine::Ref<engine::SceneObject> wheelControl, buttonControl;

  static constexpr float kSensitivityStep = 0.1f;

  void onStart() override;
  void onFrame() override;

  void AskQuit();
  void ConfirmQuit();
  void CancelQuit();
  void ShowHelp();
  void HideHelp();
  void ShowOptions();
  void HideOptions();
  // Graphics quality: automatic, then the levels from lowest to highest.
  void QualityNext();
  void QualityPrevious();
  void SteeringMore();
  void SteeringLess();
  void VolumeUp();
  void VolumeDown();
  void StyleWheel();
  void StyleButtons();
  void StyleNext();

  // The stored quality choice: -1 automatic, else a level 0–5.
  static int storedQuality();
  static std::string qualityName(int choice);

  // A dialog is up (the pause leaves Escape to it).
  bool anyOpen() const;

 private:
  void refresh();
  void browseBuses(engine::Input& input);
  void applyStyle();
  void setQuality(int choice);
  void changeSensitivity(float by);
  void setStyle(int style);
};
