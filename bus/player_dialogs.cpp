/*
 * Runs the quit question, the help card and the options panel, and keeps the player's choices in
 * the settings store. Quality, sensitivity and style follow one path: store the value, save, apply
 * it, then let refresh() read the store again and rewrite the labels, so the texts hold no state
 * of their own. The volume is left to AudioOptions. onFrame handles the keys: browsing the buses
 * while no dialog is open and, except on touch devices, Escape.
 */
#include "bus/player_dialogs.hpp"

#include <algorithm>
#include <cmath>

#include "bus/control_settings.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/quality.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/text.hpp"
#include "play/audio_options.hpp"
#include "play/game_sounds.hpp"
#include "ui/device_platform.hpp"
#include "ui/main_menu_controller.hpp"

namespace {
engine::SettingsStore& store() { return engine::Engine::get().settings(); }
void showObject(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (engine::SceneObject* p = o.get()) p->setActive(on);
}
// An empty reference counts as not shown.
bool shown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); }
void set(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* p = t.get()) p->text = s;
}
// Rounded to the nearest whole number, since a plain cast would cut 0.996 down to 99%.
std::string percent(float v) { return std::to_string(int(std::lround(v * 100.f))) + "%"; }
}  // namespace

int PlayerDialogs::storedQuality() {
  const int q = store().getInt(controls::kQualityKey, -1);
  // Only 0 to kQualityAutomatic - 1 names a fixed level; any other stored value counts as -1,
  // automatic.
  return q >= 0 && q < engine::kQualityAutomatic ? q : -1;
}

std::string PlayerDialogs::qualityName(int choice) {
  if (choice < 0) return "Automatic";
  const auto& levels = engine::qualityLevels();
  // The size check keeps a choice beyond the end of the list from indexing it.
  return size_t(choice) < levels.size() ? levels[size_t(choice)].name : "Automatic";
}

void PlayerDialogs::onStart() {
  // A fixed quality chosen earlier replaces the automatic one picked at start-up.
  if (auto* p = engine::Engine::get().system<engine::Platform>())
    if (storedQuality() >= 0 && p->qualityLevel() != storedQuality()) p->setQualityLevel(storedQuality());
  applyStyle();
  showObject(confirmQuit, false);
  showObject(optionsPanel, false);
  // The first launch shows how to drive; on a touch device it asks for the steering style too.
  const bool firstLaunch = store().getInt(controls::kHelpSeenKey, 0) == 0;
  // Closing the card does not settle this one: on a touch device the card comes back at each
  // launch until a style has been picked.
  const bool chooseStyle = DevicePlatform::IsMobile() && store().getInt(controls::kStyleChosenKey, 0) == 0;
  showObject(styleChooser, DevicePlatform::IsMobile());
  showObject(helpCard, firstLaunch || chooseStyle);
  refresh();
}

bool PlayerDialogs::anyOpen() const { return shown(confirmQuit) || shown(helpCard) || shown(optionsPanel); }

void PlayerDialogs::browseBuses(engine::Input& input) {
  // The arrows and the mouse wheel step along the carousel, one bus at a time.
  int step = 0;
  // One step per frame: Left wins over Right, and both win over the wheel, where a positive turn
  // goes towards the start.
  if (input.pressed(engine::Key::Left)) step = -1;
  else if (input.pressed(engine::Key::Right)) step = 1;
  else if (input.wheel() != 0.f) step = input.wheel() > 0.f ? -1 : 1;
  MainMenuController* m = MainMenuController::instance.get();
  if (!step || !m || !m->contentButtons || !m->lastSelectedButton) return;
  engine::Transform& strip = m->contentButtons->transform();
  const auto& buttons = strip.children();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (&buttons[i]->object() == m->lastSelectedButton.get()) {
      // Signed arithmetic lets index 0 step to -1 before the clamp brings it back to 0. At either
      // end j then equals i and nothing moves.
      const long j = std::clamp(long(i) + step, 0L, long(buttons.size()) - 1);
      if (size_t(j) != i) m->CenterScrollOnButton(&buttons[size_t(j)]->object());
      return;
    }
}

void PlayerDialogs::onFrame() {
  auto* input = engine::Engine::get().system<engine::Input>();
  if (!input) return;
  // An open dialog blocks browsing, so the arrows do not move the carousel behind it.
  if (MainMenuController::gameStatus == GameStatus::main_menu && !anyOpen()) browseBuses(*input);
  if (DevicePlatform::IsMobile()) return;  // the back key goes through the menu controller there
  // Each press does one thing. With the quit question over the options in the main menu, the first
  // press cancels the question, the second hides the options and the third asks to quit again.
  if (!input->pressed(engine::Key::Escape)) return;
  // Escape closes the dialog on top first.
  if (shown(confirmQuit)) CancelQuit();
  else if (shown(optionsPanel)) HideOptions();
  else if (shown(helpCard)) HideHelp();
  else if (MainMenuController::gameStatus == GameStatus::main_menu) AskQuit();
  // During a mission Escape belongs to the pause panel.
}

void PlayerDialogs::AskQuit() { showObject(confirmQuit, true); }
void PlayerDialogs::CancelQuit() { showObject(confirmQuit, false); }
void PlayerDialogs::ConfirmQuit() {
  showObject(confirmQuit, false);
  // The menu controller handles quitting when there is one; otherwise the engine is asked
  // directly.
  if (MainMenuController* m = MainMenuController::instance.get()) m->QuitGame();
  else engine::Engine::get().requestQuit();
}

void PlayerDialogs::ShowHelp() {
  // Help and options replace each other: opening either closes the other.
  showObject(optionsPanel, false);
  showObject(helpCard, true);
  refresh();
}

void PlayerDialogs::HideHelp() {
  showObject(helpCard, false);
  // The card counts as seen when it is closed, not when it appears, so a game ended with it still
  // open shows it again at the next launch.
  store().setInt(controls::kHelpSeenKey, 1);
  store().save();
}

void PlayerDialogs::ShowOptions() {
  showObject(helpCard, false);
  showObject(optionsPanel, true);
  refresh();
}
void PlayerDialogs::HideOptions() { showObject(optionsPanel, false); }

void PlayerDialogs::setQuality(int choice) {
  store().setInt(controls::kQualityKey, choice);
  store().save();
  if (auto* p = engine::Engine::get().system<engine::Platform>()) {
    // Automatic again: the level the start-up would pick; it is picked anew at the next start.
    if (choice >= 0) p->setQualityLevel(choice);
  }
  refresh();
}

void PlayerDialogs::QualityNext() {
  const int q = storedQuality();
  // The choices form a ring: -1, then 0 up to kQualityAutomatic - 1, then -1 again.
  setQuality(q >= engine::kQualityAutomatic - 1 ? -1 : q + 1);
}
void PlayerDialogs::QualityPrevious() {
  const int q = storedQuality();
  // The same ring backwards: automatic goes to the last fixed level, and 0 goes to automatic.
  setQuality(q < 0 ? engine::kQualityAutomatic - 1 : q - 1);
}

void PlayerDialogs::changeSensitivity(float by) {
  // Rounding to tenths stops float error from building up over repeated steps, and the clamp holds
  // the ends: a sum of 1.63 becomes 1.6 and is stored as 1.5.
  const float v = std::clamp(std::round((controls::steeringSensitivity() + by) * 10.f) / 10.f,
                             controls::kMinSensitivity, controls::kMaxSensitivity);
  store().setFloat(controls::kSteeringSensitivityKey, v);
  store().save();
  // The axes hold rates worked out earlier, so without this call the new value would not be felt
  // until they are next applied.
  if (auto* input = engine::Engine::get().system<engine::Input>()) controls::applyKeyboardRates(*input);
  refresh();
}
void PlayerDialogs::SteeringMore() { changeSensitivity(kSensitivityStep); }
void PlayerDialogs::SteeringLess() { changeSensitivity(-kSensitivityStep); }

void PlayerDialogs::VolumeUp() {
  // The label is read back from the store, so it follows what AudioOptions has put there.
  if (AudioOptions* a = scene().findComponent<AudioOptions>(true)) a->Louder("master");
  refresh();
}
void PlayerDialogs::VolumeDown() {
  if (AudioOptions* a = scene().findComponent<AudioOptions>(true)) a->Quieter("master");
  refresh();
}

void PlayerDialogs::setStyle(int style) {
  store().setInt(controls::kControlStyleKey, style);
  // Set even when the current style is picked again, since that is a choice too and ends the
  // question at launch.
  store().setInt(controls::kStyleChosenKey, 1);
  store().save();
  // Has to follow the writes above, because applyStyle reads the style from the store.
  applyStyle();
  refresh();
}
void PlayerDialogs::StyleWheel() { setStyle(0); }
void PlayerDialogs::StyleButtons() { setStyle(1); }
void PlayerDialogs::StyleNext() { setStyle(controls::controlStyle() == controls::ControlStyle::wheel ? 1 : 0); }

void PlayerDialogs::applyStyle() {
  // Both controls are set from this one value, so showing one hides the other.
  const bool buttons = controls::controlStyle() == controls::ControlStyle::buttons;
  showObject(wheelControl, !buttons);
  showObject(buttonControl, buttons);
}

// Uses the checked readers, not the raw entries, so a label shows the value in effect: a stored
// sensitivity of 9 appears as 150%.
void PlayerDialogs::refresh() {
  set(qualityText, qualityName(storedQuality()));
  set(sensitivityText, percent(controls::steeringSensitivity()));
  set(volumeText, percent(sounds::AudioSettings::read(store()).master));
  set(styleText, controls::controlStyle() == controls::ControlStyle::buttons ? "\u25C0 \u25B6 buttons" : "Wheel");
}
