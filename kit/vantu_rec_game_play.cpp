/*
 * Recording buttons set their state from what the recorder answers, and ask it again whenever the
 * social profile is updated. The recorder itself only hides its canvas and stop buttons at start.
 * onDisable takes back both the event subscription and the click listeners.
 */
#include "kit/vantu_rec_game_play.hpp"

#include "engine/scene_object.hpp"
#include "engine/widgets/selectable.hpp"
#include "kit/vantu_social.hpp"
#include "kit/vantu_tools.hpp"

void VantuRecGamePlay::Initialise() {
  for (auto* r : {&recGamePlayCanvas, &stopButtonFaceCam, &stopButtonScreenOnly})
    if (engine::SceneObject* o = r->get()) o->setActive(false);
}

void VantuRecGamePlayButton::onEnable() {
  VantuSocial* social = VantuTools::Social();
  if (!social) return;
  UpdateButtonState(false);
  // The listener holds a Ref and tests it, so an event raised after the button is gone does
  // nothing.
  engine::Ref<VantuRecGamePlayButton> self(this);
  subscription_ = social->onUpdatedSocialInformation.subscribe([self](std::shared_ptr<engine::Texture>, std::string) {
    if (VantuRecGamePlayButton* b = self.get()) b->OnSocialInformation();
  });
}

void VantuRecGamePlayButton::UpdateButtonState(bool recordingAvailable) {
  auto* button = object().component<engine::Button>();
  if (recordingAvailable) {
    engine::Ref<VantuRecGamePlayButton> self(this);
    if (button)
      button->onClick.listeners.push_back([self](const engine::Value&) {
        if (VantuRecGamePlayButton* b = self.get()) b->StartRecording();
      });
    return;
  }
  if (ifRecodingNotSupported == ButtonStyle::DISABLE_BUTTON) {
    if (button) button->interactable = false;
  } else {
    object().setActive(false);
  }
  setEnabled(false);
}

void VantuRecGamePlayButton::OnSocialInformation() {
  UpdateButtonState(VantuTools::RecordGameplay()->RecordingAvailable());
}

void VantuRecGamePlayButton::onDisable() {
  // Reads _Instance directly, because VantuTools::Social() would create a hub when none is live.
  VantuTools* hub = VantuTools::_Instance.get();
  if (VantuSocial* social = hub ? hub->_Social.get() : nullptr; social && subscription_)
    social->onUpdatedSocialInformation.unsubscribe(subscription_);
  // VantuEvent ids start at 1, so 0 means not subscribed.
  subscription_ = 0;
  // This empties the whole list, including click listeners that other code added.
  if (auto* button = object().component<engine::Button>()) button->onClick.listeners.clear();
}

void VantuRecGamePlayButton::StartRecording() { VantuTools::RecordGameplay()->StartRecording(); }
