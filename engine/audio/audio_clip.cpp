/*
 * Computes the game's few sounds from sine waves and noise instead of loading them. synthesiseClip
 * picks a generator by name; each generator gets a silent buffer from make and fills it sample by
 * sample. The noise restarts from the same seed for every clip, so a name and rate give the same
 * samples each time.
 */
#include "engine/audio/audio_clip.hpp"

#include <cmath>
#include <cstdint>

namespace engine {

namespace {
constexpr double kTau = 6.283185307179586;

// Deterministic noise, so the same build always sounds the same.
struct Noise {
  // The seed must not be zero, because the shifts and xors would then return zero for ever.
  uint32_t s = 0x9e3779b9u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.f - 1.f;
  }
};

std::shared_ptr<AudioClip> make(const std::string& name, int rate, double seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->sampleRate = rate;
  c->samples.resize(size_t(std::lround(seconds * rate)));
  return c;
}

// Whole cycles of every partial over the clip's length keep the loop seamless.
std::shared_ptr<AudioClip> engineLoop(int rate) {
  // One second holds whole cycles only for whole-number frequencies, including the 11 Hz throb;
  // 55.5 Hz would click at the loop point.
  auto c = make("engine", rate, 1.0);
  const double partials[][2] = {{55, 0.45}, {110, 0.3}, {165, 0.18}, {220, 0.1}, {275, 0.05}};
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    double v = 0;
    for (auto& p : partials) v += p[1] * std::sin(kTau * p[0] * t);
    v *= 0.75 + 0.25 * std::sin(kTau * 11.0 * t);  // firing throb
    c->samples[i] = float(v * 0.8);
  }
  return c;
}

std::shared_ptr<AudioClip> horn(int rate) {
  // Half a second holds 185 cycles of 370 Hz and 233 of 466 Hz, so the horn also loops without a
  // jump.
  auto c = make("horn", rate, 0.5);
  const double tones[] = {370.0, 466.0};
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    double v = 0;
    for (double f : tones)
      for (int h = 1; h <= 5; ++h) v += std::sin(kTau * f * h * t) / h;  // reedy, saw-like
    c->samples[i] = float(v * 0.22);
  }
  return c;
}

std::shared_ptr<AudioClip> doorHiss(int rate) {
  auto c = make("door", rate, 1.2);
  Noise n;
  float low = 0.f, prev = 0.f;
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    const float x = n.next();
    low += 0.35f * (x - low);       // soften the top
    const float band = low - prev;  // and drop the rumble
    prev = low * 0.98f + prev * 0.02f;
    // Rises over 20 ms to avoid a click, then fades to about 3 % by the end.
    const double env = std::min(1.0, t / 0.02) * std::exp(-t * 2.8);
    c->samples[i] = float(band * env * 1.6);
  }
  return c;
}

std::shared_ptr<AudioClip> tick(int rate) {
  auto c = make("tick", rate, 0.03);
  Noise n;
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    const double env = std::exp(-t / 0.004);
    c->samples[i] = float((0.7 * std::sin(kTau * 1900.0 * t) + 0.3 * n.next()) * env * 0.8);
  }
  return c;
}
}  // namespace

std::shared_ptr<AudioClip> synthesiseClip(const std::string& name, int rate) {
  if (rate <= 0) return nullptr;
  if (name == "engine") return engineLoop(rate);
  if (name == "horn") return horn(rate);
  if (name == "door") return doorHiss(rate);
  if (name == "tick") return tick(rate);
  return nullptr;
}

// These names must match the ones synthesiseClip accepts.
const std::vector<std::string>& synthesisedClipNames() {
  static const std::vector<std::string> names{"engine", "horn", "door", "tick"};
  return names;
}

}  // namespace engine
