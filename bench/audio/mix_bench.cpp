// Mixing forty cars' engines at 48 kHz, one device buffer at a time, against a
// plain loop summing the same samples into a stereo buffer, timed between
// passes in the same run. cpu_percent is the share of one core that keeps up
// with real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "play/game_sounds.hpp"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 1024;  // the device's buffer
constexpr int kVoices = 40;

struct Forty {
  engine::Mixer mixer{kRate};
  std::shared_ptr<engine::AudioClip> clip;
  explicit Forty(int cap) {
    engine::clipLibrary().setSampleRate(kRate);
    clip = sounds::clip(sounds::kCarEngine);
    mixer.setMaxVoices(cap);
    mixer.setListener({0, 0, 0}, {1, 0, 0});
    for (int i = 0; i < kVoices; ++i) {
      const auto v = mixer.play(clip, true, 0.8f + 0.03f * float(i), 1.f);
      engine::VoicePlacement p;
      p.position = {float(i % 8) * 12.f - 42.f, 0.f, float(i / 8) * 15.f + 4.f};
      mixer.place(v, p);
    }
  }
};

// The floor: every voice's samples read in turn and added to both channels.
double plainSum(const std::vector<float>& clip, std::vector<float>& out, std::vector<size_t>& pos) {
  const auto t0 = std::chrono::steady_clock::now();
  std::fill(out.begin(), out.end(), 0.f);
  for (size_t v = 0; v < pos.size(); ++v) {
    size_t p = pos[v];
    for (int i = 0; i < kFrames; ++i) {
      const float x = clip[p] * 0.5f;
      out[2 * size_t(i)] += x;
      out[2 * size_t(i) + 1] += x;
      if (++p == clip.size()) p = 0;
    }
    pos[v] = p;
  }
  benchmark::DoNotOptimize(out.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void mixAgainstFloor(benchmark::State& state, int cap) {
  Forty f(cap);
  std::vector<float> out(2 * kFrames), floorOut(2 * kFrames);
  std::vector<size_t> pos(kVoices);
  for (int i = 0; i < kVoices; ++i) pos[size_t(i)] = size_t(i) * 997 % f.clip->samples.size();
  double total = 0.0, floor = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.mixer.mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    floor += plainSum(f.clip->samples, floorOut, pos);
    state.ResumeTiming();
  }
  const double buffers = double(state.iterations());
  state.counters["voices_heard"] = f.mixer.audibleCount();
  state.counters["cpu_percent"] = 100.0 * (total / buffers) / (double(kFrames) / kRate);
  state.counters["floor_cpu_percent"] = 100.0 * (floor / buffers) / (double(kFrames) / kRate);
  state.counters["x_plain_sum"] = total / floor;
}

// All forty heard: the cap raised to forty.
void BM_MixFortyVoices(benchmark::State& state) { mixAgainstFloor(state, kVoices); }
BENCHMARK(BM_MixFortyVoices)->Unit(benchmark::kMicrosecond);

// Forty playing under the game's cap: the rest only keep time.
void BM_MixFortyVoicesGameCap(benchmark::State& state) { mixAgainstFloor(state, engine::Mixer(kRate).maxVoices()); }
BENCHMARK(BM_MixFortyVoicesGameCap)->Unit(benchmark::kMicrosecond);

}  // namespace
