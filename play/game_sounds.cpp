/*
 * Looks up and plays the game's clips and carries the volume settings between the store and the
 * mixer. Reading and writing both hold volumes to 0..1, while applyAudioSettings passes on what it
 * is given. Playing and applying do nothing without an audio system.
 */
#include "play/game_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/settings_store.hpp"

namespace sounds {

// Defines the clips first, so a lookup works even before registration has run; repeating that is
// harmless.
std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
  defineClips();
  return engine::clipLibrary().clip(name);
}

void playEffect(const std::string& name, float volume, float pitch) {
  auto* audio = engine::Engine::get().system<engine::AudioSystem>();
  if (!audio) return;
  audio->mixer().play(clip(name), false, pitch, volume, effects);
}

namespace {
// 1.7 becomes 1, but NaN would pass through clamp unchanged, so non-finite values take the
// fallback.
float unit(const engine::SettingsStore& s, const char* key, float fallback) {
  const float v = s.getFloat(key, fallback);
  return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : fallback;
}
}  // namespace

AudioSettings AudioSettings::read(const engine::SettingsStore& s) {
  AudioSettings a;
  a.master = unit(s, kMasterVolumeKey, a.master);
  a.engine = unit(s, kEngineVolumeKey, a.engine);
  a.effects = unit(s, kEffectsVolumeKey, a.effects);
  a.muted = s.getInt(kMutedKey, 0) != 0;
  return a;
}

void AudioSettings::write(engine::SettingsStore& s) const {
  s.setFloat(kMasterVolumeKey, std::clamp(master, 0.f, 1.f));
  s.setFloat(kEngineVolumeKey, std::clamp(engine, 0.f, 1.f));
  s.setFloat(kEffectsVolumeKey, std::clamp(effects, 0.f, 1.f));
  s.setInt(kMutedKey, muted ? 1 : 0);
  s.save();
}

void applyAudioSettings(const AudioSettings& a) {
  auto* audio = engine::Engine::get().system<engine::AudioSystem>();
  if (!audio) return;
  engine::Mixer& m = audio->mixer();
  // Muting silences the master alone, so the chosen level survives.
  m.setMasterVolume(a.muted ? 0.f : a.master);
  m.setGroupVolume(sounds::engine, a.engine);
  m.setGroupVolume(effects, a.effects);
}

}  // namespace sounds
