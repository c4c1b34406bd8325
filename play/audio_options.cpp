/*
 * Shows the volume settings and changes them on button presses. Nothing is cached here: each press
 * reads the settings from the store, alters one value, writes them back, applies them to the
 * running sound and redraws the labels from the store.
 */
#include "play/audio_options.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/text.hpp"
#include "play/game_sounds.hpp"

namespace {
// Rounded rather than cut, so a float just under 0.7 still reads "70 %".
std::string percent(float v) { return std::to_string(int(std::lround(v * 100.f))) + " %"; }
void show(engine::Text* t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

void AudioOptions::onStart() {
  if (engine::SceneObject* p = panel.get()) p->setActive(false);
  refresh();
}

void AudioOptions::TogglePanel() {
  if (engine::SceneObject* p = panel.get()) p->setActive(!p->activeSelf());
  refresh();
}

void AudioOptions::Louder(const std::string& which) { change(which, kStep); }
void AudioOptions::Quieter(const std::string& which) { change(which, -kStep); }

void AudioOptions::change(const std::string& which, float by) {
  engine::SettingsStore& store = engine::Engine::get().settings();
  sounds::AudioSettings a = sounds::AudioSettings::read(store);
  // Points into the local copy, so the new value reaches the store only through the write below.
  float* v = which == "master" ? &a.master : which == "engine" ? &a.engine : which == "effects" ? &a.effects : nullptr;
  if (!v) return;
  // Whole tenths, so repeated steps land on 0 and 1 exactly.
  *v = std::clamp(std::round((*v + by) * 10.f) / 10.f, 0.f, 1.f);
  // The new level is applied before the tick plays, or the tick would sound at the old one. The
  // engine volume gets no tick, which is an effect and would not show the change.
  a.write(store);
  sounds::applyAudioSettings(a);
  refresh();
  // Heard at the level just set.
  if (which != "engine") sounds::playEffect(sounds::kTick);
}

void AudioOptions::ToggleMute() {
  engine::SettingsStore& store = engine::Engine::get().settings();
  sounds::AudioSettings a = sounds::AudioSettings::read(store);
  // The volumes are left as they are, so unmuting brings back the old levels.
  a.muted = !a.muted;
  a.write(store);
  sounds::applyAudioSettings(a);
  refresh();
}

void AudioOptions::refresh() {
  const sounds::AudioSettings a = sounds::AudioSettings::read(engine::Engine::get().settings());
  show(masterText.get(), percent(a.master));
  show(engineText.get(), percent(a.engine));
  show(effectsText.get(), percent(a.effects));
  show(muteText.get(), a.muted ? "Sound off" : "Sound on");
}
