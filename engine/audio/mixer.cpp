/*
 * Turns the list of voices into one stereo block per mix() call. The setters change voices under
 * the same mutex that mix() holds, so a change is heard from the next block on. mix() ranks the
 * voices and gives each a target gain from its volume, group, master and placement. It then adds
 * the voice's samples to the output or merely moves its position on, and last removes the voices
 * that have ended.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Stopped voices fade out over one mix call instead of cutting off with a click.
bool gone(float g0, float g1) { return g0 == 0.f && g1 == 0.f; }
}  // namespace

// Call with the mutex held, and use the pointer only while it is held, since voices_ may
// reallocate. Callers rule out 0 first, because voices fading out carry that id and would match.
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

Mixer::VoiceId Mixer::play(std::shared_ptr<const AudioClip> clip, bool loop, float pitch, float volume, int group) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  std::lock_guard lock(mutex_);
  Voice v;
  v.id = next_++;
  // When the counter wraps round, 0 is skipped: it means "no voice" to callers and marks a fading
  // voice here.
  if (next_ == 0) next_ = 1;
  v.clip = std::move(clip);
  v.loop = loop;
  v.pitch = std::max(0.f, pitch);
  v.volume = std::max(0.f, volume);
  v.group = std::clamp(group, 0, kGroups - 1);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::stop(VoiceId v) {
  std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (it->id == v) {
      // Kept only to fade what was last heard; no longer findable.
      if (gone(it->gain[0], it->gain[1])) voices_.erase(it);
      else it->id = 0;
      return;
    }
}
void Mixer::stopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}
bool Mixer::isPlaying(VoiceId v) const {
  std::lock_guard lock(mutex_);
  return v != 0 && find(v) != nullptr;
}
double Mixer::position(VoiceId v) const {
  std::lock_guard lock(mutex_);
  const Voice* x = v ? find(v) : nullptr;
  return x ? x->pos : -1.0;
}
void Mixer::setPitch(VoiceId v, float pitch) {
  std::lock_guard lock(mutex_);
  if (Voice* x = v ? find(v) : nullptr) x->pitch = std::max(0.f, pitch);
}
void Mixer::setVolume(VoiceId v, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* x = v ? find(v) : nullptr) x->volume = std::max(0.f, volume);
}
void Mixer::setLoop(VoiceId v, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* x = v ? find(v) : nullptr) x->loop = loop;
}
void Mixer::place(VoiceId v, const VoicePlacement& p) {
  std::lock_guard lock(mutex_);
  if (Voice* x = v ? find(v) : nullptr) {
    x->placed = true;
    x->where = p;
  }
}
void Mixer::setListener(const Vec3& position, const Vec3& right) {
  std::lock_guard lock(mutex_);
  listener_ = position;
  const float len = glm::length(right);
  // A direction too short to normalise falls back to +x, which avoids dividing by zero.
  right_ = len > 1e-6f ? right / len : Vec3(1.f, 0.f, 0.f);
}
void Mixer::setPaused(bool p) {
  std::lock_guard lock(mutex_);
  paused_ = p;
}
bool Mixer::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}
void Mixer::setMasterVolume(float v) {
  std::lock_guard lock(mutex_);
  master_ = std::clamp(v, 0.f, 1.f);
}
float Mixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}
void Mixer::setGroupVolume(int group, float v) {
  if (group < 0 || group >= kGroups) return;
  std::lock_guard lock(mutex_);
  groups_[size_t(group)] = std::clamp(v, 0.f, 1.f);
}
float Mixer::groupVolume(int group) const {
  if (group < 0 || group >= kGroups) return 0.f;
  std::lock_guard lock(mutex_);
  return groups_[size_t(group)];
}
void Mixer::setMaxVoices(int n) {
  std::lock_guard lock(mutex_);
  maxVoices_ = std::max(1, n);
}
int Mixer::maxVoices() const {
  std::lock_guard lock(mutex_);
  return maxVoices_;
}
int Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  // Voices with id 0 were stopped and are only fading, so they do not count.
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}
int Mixer::audibleCount() const {
  std::lock_guard lock(mutex_);
  return audible_;
}

// Gain falls as near / distance. With the default range of 5 to 120, a voice at 10 gets 5 / 10 =
// 0.5. At 105 it gets 5 / 105 = 0.048, halved by the taper, (120 - 105) / 30, to about 0.024.
std::array<float, 2> Mixer::placedGains(const VoicePlacement& p, const Vec3& listener, const Vec3& right) {
  const Vec3 to = p.position - listener;
  const float d = glm::length(to);
  const float near = std::max(p.minDistance, 0.01f);
  // Keeps far above near even when the two distances are equal or swapped.
  const float far = std::max(p.maxDistance, near * 1.001f);
  if (d >= far) return {0.f, 0.f};
  float g = d <= near ? 1.f : near / d;
  // The last quarter of the range tapers to silence, so a voice never stops audibly.
  g *= std::min(1.f, (far - d) / (0.25f * far));
  // Close by, a sound is all around; further off it comes from its side.
  const float side = d > 1e-4f ? glm::dot(to / d, right) * std::min(1.f, d / near) : 0.f;
  // Straight ahead, side is 0 and theta pi/4, so both channels get the full g. Fully to the right,
  // theta is about 1.41: the right channel is capped at g and the left keeps about 0.22 g, so
  // neither ear goes quite silent.
  const float theta = (0.8f * side + 1.f) * 0.7853982f;  // 0 left .. pi/2 right
  return {g * std::min(1.f, 1.4142136f * std::cos(theta)), g * std::min(1.f, 1.4142136f * std::sin(theta))};
}

// Moves a voice as far as render() would, without reading samples. A 24000 Hz clip at pitch 1 in a
// 48000 Hz mixer steps 0.5 samples a frame. A finished one-shot is parked at exactly len, which
// mix() takes as its end.
void Mixer::advance(Voice& v, int frames) const {
  const double len = double(v.clip->samples.size());
  const double step = double(v.pitch) * v.clip->sampleRate / rate_;
  v.pos += step * frames;
  if (v.pos >= len) v.pos = v.loop && step > 0.0 ? std::fmod(v.pos, len) : len;
}

void Mixer::render(Voice& v, float* out, int frames, std::array<float, 2> target) const {
  const std::vector<float>& s = v.clip->samples;
  const float* data = s.data();
  const size_t n = s.size();
  const double len = double(n);
  const double step = double(v.pitch) * v.clip->sampleRate / rate_;
  // Glide from the last gains to the new ones over a few milliseconds.
  const int ramp = std::min(frames, std::max(1, rate_ / 200));
  float l = v.gain[0], r = v.gain[1];
  const float dl = (target[0] - l) / float(ramp), dr = (target[1] - r) / float(ramp);
  for (int i = 0; i < frames; ++i) {
    // Checked before the read, since a position at len would index past the last sample.
    if (v.pos >= len) {
      if (!v.loop || step <= 0.0) {
        v.pos = len;
        break;
      }
      v.pos = std::fmod(v.pos, len);
    }
    if (i < ramp) {
      l += dl;
      r += dr;
    } else {
      l = target[0];
      r = target[1];
    }
    // Linear interpolation; a loop reads across its seam.
    const size_t a = size_t(v.pos);
    // A one-shot has nothing after its last sample, so that sample stands in for the next one.
    const size_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
    const float f = float(v.pos - double(a));
    const float x = data[a] + (data[b] - data[a]) * f;
    // Adds to what other voices wrote, which is why mix() clears the buffer first.
    out[2 * i] += x * l;
    out[2 * i + 1] += x * r;
    v.pos += step;
  }
  v.gain = target;
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  // Cleared before the pause check, so a paused mixer hands out silence and not old data.
  if (out) std::fill(out, out + size_t(frames) * 2, 0.f);
  std::lock_guard lock(mutex_);
  if (paused_) return;

  // Flat voices first, then placed ones by distance; the first maxVoices are heard.
  order_.clear();
  // The pointers in order_ stay good because voices_ is left alone until every voice has been
  // handled.
  for (Voice& v : voices_) {
    // -1 ranks flat voices ahead of placed ones, whose distance is at least 0.
    v.distance = v.placed ? glm::length(v.where.position - listener_) : -1.f;
    order_.push_back(&v);
  }
  const size_t heard = std::min(order_.size(), size_t(maxVoices_));
  // Only the split between heard and unheard matters, so a full sort is not needed.
  if (heard < order_.size())
    std::nth_element(order_.begin(), order_.begin() + std::ptrdiff_t(heard), order_.end(),
                     [](const Voice* a, const Voice* b) { return a->distance < b->distance; });
  audible_ = 0;
  for (size_t k = 0; k < order_.size(); ++k) {
    Voice& v = *order_[k];
    std::array<float, 2> target{0.f, 0.f};
    if (v.id != 0 && k < heard) {
      const float g = v.volume * groups_[size_t(v.group)] * master_;
      target = {g, g};
      if (v.placed) {
        const auto pg = placedGains(v.where, listener_, right_);
        target = {g * pg[0], g * pg[1]};
      }
    }
    // A voice whose target is 0 but whose last gain was not still has to be rendered, or its fade
    // would be cut off.
    const bool silent = gone(target[0], target[1]) && gone(v.gain[0], v.gain[1]);
    if (!out || silent) {
      advance(v, frames);
      v.gain = target;
    } else {
      render(v, out, frames, target);
    }
    if (v.id != 0 && k < heard) ++audible_;
  }
  // Stopped voices have had their one block of fading by now. One-shots go once they reach the
  // end; loops stay until stopped.
  std::erase_if(voices_, [](const Voice& v) {
    return v.id == 0 || (!v.loop && v.pos >= double(v.clip->samples.size()));
  });
  if (out)
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace engine
