/*
 * Builds the garage's sound button, its panel and the AudioOptions component behind them. Clicks
 * on the buttons reach the component by method name, with the row's name as the argument for
 * Quieter and Louder. In return the component gets the panel and the texts it writes, so both
 * directions are wired here.
 */
#include "content/audio_options_ui.hpp"

#include "content/hud_kit.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "play/audio_options.hpp"

namespace content {

using engine::Alignment;
using engine::SceneObject;

void buildAudioOptions(engine::Scene& s, SceneObject& ui) {
  // The component lives beside the panel, not inside it, so toggling the panel leaves its holder
  // alone.
  SceneObject& o = s.createObject("AudioOptions", &ui.transform());
  auto& options = o.addComponent<AudioOptions>();
  const engine::Color button{0.2f, 0.21f, 0.24f, 0.9f}, step{0.17f, 0.33f, 0.6f, 1.f};
  auto& open = uiButton(s, ui, "ButtonSound", "\u266A  Sound", 18.f, at({0.f, 1.f}), {24.f, -92.f}, {132.f, 48.f},
                        button, kInkLight);
  onClick(open, o, "TogglePanel");

  auto& panel = uiRect(s, ui, "SoundPanel", at({0.f, 1.f}), {24.f, -150.f}, {340.f, 232.f});
  uiImage(panel.object(), kCard);
  options.panel = &panel.object();
  struct Row {
    const char* name;
    const char* label;
    // A pointer to member, so one loop can fill a different AudioOptions field for each row.
    engine::Ref<engine::Text> AudioOptions::*text;
  };
  const Row rows[] = {{"master", "Master", &AudioOptions::masterText},
                      {"engine", "Engine", &AudioOptions::engineText},
                      {"effects", "Effects", &AudioOptions::effectsText}};
  float y = -14.f;
  for (const Row& r : rows) {
    const std::string n = std::string(r.label);
    uiText(s, panel.object(), n + "Label", r.label, 18.f, Alignment::MiddleLeft, kInkDark, at({0.f, 1.f}), {16.f, y},
           {110.f, 44.f});
    auto& down = uiButton(s, panel.object(), n + "Quieter", "\u2212", 24.f, at({0.f, 1.f}), {128.f, y}, {48.f, 44.f},
                          step, kInkLight);
    onClick(down, o, "Quieter", r.name);
    auto& value = uiText(s, panel.object(), n + "Value", "", 18.f, Alignment::MiddleCenter, kInkDark, at({0.f, 1.f}),
                         {180.f, y}, {92.f, 44.f});
    options.*r.text = &value;
    auto& up = uiButton(s, panel.object(), n + "Louder", "+", 24.f, at({0.f, 1.f}), {276.f, y}, {48.f, 44.f}, step,
                        kInkLight);
    onClick(up, o, "Louder", r.name);
    // Rows start at -14, -68 and -122, which puts the mute button at -176; at 44 high it ends at
    // -220, inside the panel's 232. Another row needs a taller panel.
    y -= 54.f;
  }
  auto& mute = uiButton(s, panel.object(), "ButtonMute", "Sound on", 18.f, at({0.f, 1.f}), {16.f, y}, {308.f, 44.f}, button,
                        kInkLight);
  onClick(mute, o, "ToggleMute");
  // The button's own label shows the state.
  for (engine::Transform* c : mute.object().transform().children())
    if (auto* t = c->object().component<engine::Text>()) options.muteText = t;
}

}  // namespace content
