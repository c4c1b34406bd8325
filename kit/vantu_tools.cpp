#include "kit/vantu_tools.hpp"

#include <cmath>
#include <limits>

#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"

float VantuTools::oldTimeScale = 1.f;

namespace {

// A scale this close to zero counts as zero.
bool nearZero(float v) { return std::fabs(v) < std::numeric_limits<float>::min(); }

void setAudioPaused(bool paused) {
  if (auto* audio = engine::Engine::get().system<engine::AudioSystem>()) audio->setPaused(paused);
}

}  // namespace

void VantuTools::PauseGame(bool pause) {
  setAudioPaused(pause);
  engine::GameClock& clock = engine::Engine::get().clock();
  if (pause) {
    if (!nearZero(clock.timeScale())) oldTimeScale = clock.timeScale();
    clock.setTimeScale(0.f);
  } else {
    if (nearZero(oldTimeScale)) oldTimeScale = 1.f;
    clock.setTimeScale(oldTimeScale);
  }
}

void VantuTools::MuteAudio(bool mute) { setAudioPaused(mute); }
