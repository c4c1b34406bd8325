// The game's clips, synthesised at the output's rate when first asked for (or
// read from the data folder, where the build stores them made at that rate).
// Loops hold whole cycles of everything periodic in them, and their filters run
// round the loop twice, so the seam cannot be heard.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "play/game_sounds.hpp"

namespace sounds {

namespace {
constexpr double kTau = 6.283185307179586;

// Deterministic noise, so the same build always sounds the same.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed = 0x9e3779b9u) : s(seed) {}
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.f - 1.f;
  }
};

std::shared_ptr<engine::AudioClip> blank(int rate, double seconds) {
  auto c = std::make_shared<engine::AudioClip>();
  c->sampleRate = rate;
  c->samples.assign(size_t(std::lround(seconds * rate)), 0.f);
  return c;
}

// One-pole low-pass at `hz`; `circular` runs it round the loop first so the
// start carries on from the end.
std::vector<float> lowPass(const std::vector<float>& x, int rate, double hz, bool circular) {
  const float a = float(1.0 - std::exp(-kTau * hz / rate));
  std::vector<float> y(x.size());
  float s = 0.f;
  if (circular)
    for (float v : x) s += a * (v - s);
  for (size_t i = 0; i < x.size(); ++i) y[i] = s += a * (x[i] - s);
  return y;
}

std::vector<float> noise(size_t n, uint32_t seed) {
  Noise r(seed);
  std::vector<float> v(n);
  for (float& x : v) x = r.next();
  return v;
}

// Band of noise between lo and hi hertz.
std::vector<float> band(size_t n, int rate, double lo, double hi, uint32_t seed, bool circular) {
  const std::vector<float> w = noise(n, seed);
  std::vector<float> a = lowPass(lowPass(w, rate, hi, circular), rate, hi, circular);
  const std::vector<float> b = lowPass(a, rate, lo, circular);
  for (size_t i = 0; i < n; ++i) a[i] -= b[i];
  return a;
}

void normalise(engine::AudioClip& c, float peak) {
  float m = 0.f;
  for (float s : c.samples) m = std::max(m, std::fabs(s));
  if (m > 0.f)
    for (float& s : c.samples) s *= peak / m;
}

// A six-cylinder diesel at its idle: 50 firings a second at pitch 1 (the engine
// sound bends it from idle up to the fuel cut), each a knock of combustion
// noise over a rounded pulse, with a slow unevenness between cylinders.
std::shared_ptr<engine::AudioClip> engineLoop(int rate) {
  auto c = blank(rate, 1.0);
  const size_t n = c->samples.size();
  const double f0 = 50.0;
  const std::vector<float> rasp = band(n, rate, 300.0, 2500.0, 7u, true);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    double v = 0.0;
    for (int h = 1; h <= 14; ++h) v += std::sin(kTau * f0 * h * t + 0.7 * h * h) / std::pow(double(h), 1.1);
    // Knocks fall mid-way between loop ends, so the seam lies in a quiet spell.
    const double phase = std::fmod(t * f0 + 0.5, 1.0);
    const double knock = std::exp(-phase * 9.0);
    const double uneven = 1.0 + 0.18 * std::sin(kTau * 10.0 * t) + 0.08 * std::sin(kTau * 25.0 * t);
    c->samples[i] = float((0.55 * v + 1.6 * rasp[i] * knock) * uneven);
  }
  normalise(*c, 0.8f);
  return c;
}

// Two reedy tones a major third apart, the way a bus horn sounds, with a little
// vibrato; held, it loops.
std::shared_ptr<engine::AudioClip> horn(int rate) {
  auto c = blank(rate, 0.5);
  const double tones[] = {370.0, 466.0};  // whole cycles in 0.5 s
  const double vib = 6.0, depth = 2.5;    // three vibrato cycles in the clip
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    double v = 0.0;
    for (double f : tones) {
      const double ph = f * t + depth / (kTau * vib) * std::sin(kTau * vib * t);
      for (int h = 1; h <= 9; ++h) v += std::sin(kTau * ph * h) / h * (h == 2 || h == 3 ? 1.4 : 1.0);
    }
    c->samples[i] = float(v);
  }
  normalise(*c, 0.7f);
  return c;
}

// Compressed air let out: a bright hiss that rises at once and dies over most
// of a second, and the thump of the leaf at its stop.
std::shared_ptr<engine::AudioClip> doorHiss(int rate) {
  auto c = blank(rate, 1.2);
  const size_t n = c->samples.size();
  const std::vector<float> hiss = band(n, rate, 1800.0, 9000.0, 11u, false);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double env = std::min(1.0, t / 0.012) * std::exp(-t * 3.2);
    double v = 3.0 * hiss[i] * env;
    const double k = t - 0.95;  // the stop
    if (k >= 0.0) v += 0.35 * std::sin(kTau * 85.0 * k) * std::exp(-k * 40.0);
    c->samples[i] = float(v);
  }
  normalise(*c, 0.75f);
  return c;
}

// The relay's click: a short bright knock.
std::shared_ptr<engine::AudioClip> tick(int rate) {
  auto c = blank(rate, 0.03);
  Noise r(3u);
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    const double env = std::exp(-t / 0.004);
    c->samples[i] = float((0.7 * std::sin(kTau * 1900.0 * t) + 0.3 * r.next()) * env);
  }
  normalise(*c, 0.6f);
  return c;
}

// Bell-like notes: a few partials, each dying away.
void bell(engine::AudioClip& c, double start, double hz, double decay, double gain) {
  const int rate = c.sampleRate;
  const double partials[][2] = {{1.0, 1.0}, {2.0, 0.45}, {3.0, 0.2}, {4.2, 0.12}};
  for (size_t i = size_t(start * rate); i < c.samples.size(); ++i) {
    const double t = double(i) / rate - start;
    const double env = std::min(1.0, t / 0.004) * std::exp(-t / decay);
    double v = 0.0;
    for (auto& p : partials) v += p[1] * std::sin(kTau * hz * p[0] * t) * std::exp(-t * p[0] * 0.8);
    c.samples[i] += float(gain * v * env);
  }
}

// Ding-dong, high then low.
std::shared_ptr<engine::AudioClip> stopChime(int rate) {
  auto c = blank(rate, 1.5);
  bell(*c, 0.0, 659.25, 0.45, 1.0);
  bell(*c, 0.42, 523.25, 0.55, 1.0);
  normalise(*c, 0.6f);
  return c;
}

// A rising major arpeggio, the last note held.
std::shared_ptr<engine::AudioClip> routeChime(int rate) {
  auto c = blank(rate, 2.0);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int k = 0; k < 4; ++k) bell(*c, 0.15 * k, notes[k], k == 3 ? 0.8 : 0.35, k == 3 ? 1.0 : 0.8);
  normalise(*c, 0.65f);
  return c;
}

// A low buzzer falling in two steps.
std::shared_ptr<engine::AudioClip> failure(int rate) {
  auto c = blank(rate, 1.1);
  const double steps[][3] = {{0.0, 0.38, 311.1}, {0.42, 1.08, 207.7}};
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    for (auto& s : steps) {
      if (t < s[0] || t >= s[1]) continue;
      const double u = t - s[0], len = s[1] - s[0];
      const double env = std::min({1.0, u / 0.01, (len - u) / 0.03}) * (1.0 - 0.35 * u / len);
      const double f = s[2] * (1.0 - 0.06 * u / len);  // sagging
      double v = 0.0;
      for (int h = 1; h <= 12; ++h) v += std::sin(kTau * f * h * u) / h;
      c->samples[i] += float(v * env);
    }
  }
  normalise(*c, 0.6f);
  return c;
}

// Far traffic: a low rumbling wash that swells once over its four seconds.
std::shared_ptr<engine::AudioClip> cityHum(int rate) {
  auto c = blank(rate, 4.0);
  const size_t n = c->samples.size();
  const std::vector<float> low = band(n, rate, 40.0, 320.0, 21u, true);
  const std::vector<float> mid = band(n, rate, 300.0, 1500.0, 22u, true);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double swell = 1.0 + 0.25 * std::sin(kTau * 0.25 * t) + 0.1 * std::sin(kTau * 0.75 * t);
    c->samples[i] = float((low[i] + 0.25 * mid[i]) * swell);
  }
  normalise(*c, 0.5f);
  return c;
}

// Wind over water: a breathy band that gusts, over the slow wash of surf.
std::shared_ptr<engine::AudioClip> seaWind(int rate) {
  auto c = blank(rate, 6.0);
  const size_t n = c->samples.size();
  const std::vector<float> wind = band(n, rate, 250.0, 1200.0, 31u, true);
  const std::vector<float> surf = band(n, rate, 80.0, 600.0, 32u, true);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double gust = 0.6 + 0.4 * std::sin(kTau * t / 3.0) * std::sin(kTau * t / 6.0 + 0.5);
    const double wave = std::pow(0.5 + 0.5 * std::sin(kTau * t / 3.0 - 1.2), 3.0);  // two waves
    c->samples[i] = float(wind[i] * gust + 1.2 * surf[i] * wave);
  }
  normalise(*c, 0.5f);
  return c;
}

// A small petrol engine: brighter and busier than the bus.
std::shared_ptr<engine::AudioClip> carEngine(int rate) {
  auto c = blank(rate, 1.0);
  const size_t n = c->samples.size();
  const double f0 = 40.0;
  const std::vector<float> rasp = band(n, rate, 600.0, 4000.0, 41u, true);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    double v = 0.0;
    for (int h = 1; h <= 20; ++h) v += std::sin(kTau * f0 * h * t + 1.3 * h) / h;
    const double phase = std::fmod(t * f0 + 0.5, 1.0);
    c->samples[i] = float(0.6 * v + 0.9 * rasp[i] * std::exp(-phase * 5.0));
  }
  normalise(*c, 0.7f);
  return c;
}

// A short bright double note.
std::shared_ptr<engine::AudioClip> carHorn(int rate) {
  auto c = blank(rate, 0.45);
  const double len = 0.45;
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    const double env = std::min({1.0, t / 0.01, (len - t) / 0.04});
    double v = 0.0;
    for (double f : {440.0, 554.4})
      for (int h = 1; h <= 7; h += 2) v += std::sin(kTau * f * h * t) / h;  // square-ish
    c->samples[i] = float(v * env);
  }
  normalise(*c, 0.7f);
  return c;
}
// The walk signal's pip: short and high, easy to place.
std::shared_ptr<engine::AudioClip> crossingBeep(int rate) {
  auto c = blank(rate, 0.07);
  const double len = 0.07;
  for (size_t i = 0; i < c->samples.size(); ++i) {
    const double t = double(i) / rate;
    const double env = std::min({1.0, t / 0.004, (len - t) / 0.01});
    c->samples[i] = float((std::sin(kTau * 2900.0 * t) + 0.3 * std::sin(kTau * 5800.0 * t)) * env);
  }
  normalise(*c, 0.6f);
  return c;
}
using Maker = std::shared_ptr<engine::AudioClip> (*)(int);
constexpr std::pair<const char*, Maker> kClips[] = {
    {kEngine, engineLoop},   {kHorn, horn},         {kDoor, doorHiss},       {kTick, tick},
    {kStopChime, stopChime}, {kRouteChime, routeChime}, {kFailure, failure}, {kCityHum, cityHum},
    {kSeaWind, seaWind},     {kCarEngine, carEngine}, {kCarHorn, carHorn},   {kCrossingBeep, crossingBeep},
};

std::string storedPath(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / "sounds" / (std::string(name) + ".wav")).string();
}

// The build stores each clip, made by the code below, in the data folder:
// reading it takes a moment, making it a good part of a second for them all.
std::shared_ptr<engine::AudioClip> stored(const char* name, int rate) {
  const std::string& folder = engine::Engine::get().resources().dataDir();
  if (folder.empty()) return nullptr;
  const std::string path = storedPath(folder, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  engine::WavData w;
  std::string error;
  if (!engine::readWav(path, w, error) || w.sampleRate != rate || w.channels != 1 || w.samples.empty())
    return nullptr;
  auto c = std::make_shared<engine::AudioClip>();
  c->sampleRate = rate;
  c->samples = std::move(w.samples);
  return c;
}
}  // namespace

void defineClips() {
  engine::ClipLibrary& lib = engine::clipLibrary();
  // Defined once per process: clips already made stay made.
  for (const auto& [name, make] : kClips)
    if (!lib.defined(name))
      lib.define(name, [name = name, make = make](int rate) {
        if (auto c = stored(name, rate)) return c;
        return make(rate);
      });
}

bool writeClipFiles(const std::string& dataDir, int sampleRate, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(dataDir) / "sounds", ec);
  for (const auto& [name, make] : kClips)
    if (!engine::writeFloatWav(storedPath(dataDir, name), sampleRate, make(sampleRate)->samples, error)) return false;
  return true;
}

}  // namespace sounds
