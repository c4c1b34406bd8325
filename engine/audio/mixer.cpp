/*
 * Keeps a list of playing voices and sums them into stereo output. play() appends a voice and
 * returns its id, the setters change it by that id, and mix() moves each voice along its clip and
 * drops those that have ended. Game calls and the device callback meet in this list, so each
 * public method here locks the mutex; find() does not, and its callers must already hold it.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Voice* Mixer::find(VoiceId v) {
  for (auto& x : voices_)
    if (x.id == v) return &x;
  return nullptr;
}
const Mixer::Voice* Mixer::find(VoiceId v) const {
  for (auto& x : voices_)
    if (x.id == v) return &x;
  return nullptr;
}

Mixer::VoiceId Mixer::play(std::shared_ptr<const AudioClip> clip, bool loop, float pitch, float volume) {
  // Refusing empty clips here lets mix() index samples and take fmod by the length unchecked.
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  std::lock_guard lock(mutex_);
  Voice v;
  v.id = next_++;
  // Ids wrap after 4294967295; skip 0, which means no voice.
  if (next_ == 0) next_ = 1;
  v.clip = std::move(clip);
  v.loop = loop;
  v.pitch = std::max(0.f, pitch);
  v.volume = std::max(0.f, volume);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::stop(VoiceId v) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [v](const Voice& x) { return x.id == v; });
}
void Mixer::stopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}
bool Mixer::isPlaying(VoiceId v) const {
  std::lock_guard lock(mutex_);
  return find(v) != nullptr;
}
double Mixer::position(VoiceId v) const {
  std::lock_guard lock(mutex_);
  const Voice* x = find(v);
  return x ? x->pos : -1.0;
}
void Mixer::setPitch(VoiceId v, float pitch) {
  std::lock_guard lock(mutex_);
  if (Voice* x = find(v)) x->pitch = std::max(0.f, pitch);
}
void Mixer::setVolume(VoiceId v, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* x = find(v)) x->volume = std::max(0.f, volume);
}
void Mixer::setLoop(VoiceId v, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* x = find(v)) x->loop = loop;
}
void Mixer::setPaused(bool p) {
  std::lock_guard lock(mutex_);
  paused_ = p;
}
bool Mixer::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}
int Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return int(voices_.size());
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  // Cleared before the pause check, so a paused mixer outputs silence.
  if (out) std::fill(out, out + size_t(frames) * 2, 0.f);
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (Voice& v : voices_) {
    const std::vector<float>& s = v.clip->samples;
    const double len = double(s.size());
    // A 22050 Hz clip at pitch 1 in a 44100 Hz mixer moves 0.5 samples per frame.
    const double step = double(v.pitch) * v.clip->sampleRate / rate_;
    const float gain = v.volume * masterVolume;
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= len) {
        if (!v.loop || step <= 0.0) {
          v.pos = len;
          break;
        }
        // Keeps the overshoot: 1000.5 in a 1000-sample loop becomes 0.5.
        v.pos = std::fmod(v.pos, len);
      }
      if (out) {
        // Linear interpolation; a loop reads across its seam.
        const size_t a = size_t(v.pos);
        const size_t b = a + 1 < s.size() ? a + 1 : (v.loop ? 0 : a);
        const float f = float(v.pos - double(a));
        const float x = (s[a] + (s[b] - s[a]) * f) * gain;
        out[2 * i] += x;
        out[2 * i + 1] += x;
      }
      v.pos += step;
    }
  }
  // Looping voices stay until stopped or until their loop flag is cleared.
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= double(v.clip->samples.size()); });
  if (out)
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace engine
