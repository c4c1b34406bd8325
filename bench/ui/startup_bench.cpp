// The load after the splash: the game scene read on a worker and built in slices
// while the splash shows, then finished under the loading screen at low priority,
// until the garage is active, with the frame that switches to it. Beside it, its
// floor: the same scene built in one go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/setup.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& e = engine::Engine::get();
  e.resources().setDataDir(STOPLINE_DATA_DIR);
  e.settings().open("");
  registerAllComponents(e.registry());
  registerScenes(e.scenes(), STOPLINE_DATA_DIR);
}

using Clock = std::chrono::steady_clock;

void BM_GameSceneUnderTheLoadingScreen(benchmark::State& state) {
  setUp();
  auto& e = engine::Engine::get();
  double worstFrame = 0.0, switchFrame = 0.0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.scenes().clear();  // the last round's city goes first, as in a fresh start
    e.scenes().loadNow("Placeholder");
    // As the splash asks for it: in whole 30 fps slices.
    e.scenes().setBackgroundPriority(engine::LoadPriority::high);
    e.scenes().prepare("GameScene");
    // The splash shows for half a second of 60 fps frames: the parse, and the
    // first slices of the build, have that long.
    const auto splashEnd = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < splashEnd) {
      e.frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    state.ResumeTiming();
    e.scenes().setBackgroundPriority(engine::LoadPriority::low);
    auto op = e.scenes().loadInBackground("GameScene");
    while (!op->done()) {
      const auto t0 = Clock::now();
      e.frame(1.0 / 60.0);
      const double s = std::chrono::duration<double>(Clock::now() - t0).count();
      worstFrame = std::max(worstFrame, s);
      if (op->done()) switchFrame = std::max(switchFrame, s);
      ++frames;
    }
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["worst_frame_ms"] = worstFrame * 1000.0;
  // The frame that switches: the garage's hooks and its first physics step.
  state.counters["switch_frame_ms"] = switchFrame * 1000.0;
}
BENCHMARK(BM_GameSceneUnderTheLoadingScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Floor: read and built at once, nothing else running.
void BM_FloorGameSceneLoadedAtOnce(benchmark::State& state) {
  setUp();
  auto& e = engine::Engine::get();
  for (auto _ : state) {
    state.PauseTiming();
    e.scenes().loadNow("Placeholder");
    state.ResumeTiming();
    e.scenes().loadNow("GameScene");
  }
}
BENCHMARK(BM_FloorGameSceneLoadedAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
