// What the live minimap and the HUD gauges cost while driving, beside a whole
// headless driving frame of the real game timed in the same run (goal: under
// 1 %), and the pause map's snapshot beside a 4 MiB memcpy (goal: at most 1×).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/setup.hpp"
#include "bus/bus_telemetry.hpp"
#include "bus/gauges.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/selectable.hpp"
#include "maps/vantu_minimap.hpp"
#include "maps/vantu_pause.hpp"
#include "play/current_bus.hpp"
#include "ui/main_menu_controller.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 0.1;      // a headless frame: five fixed steps
constexpr int kStepsPerFrame = 5;   // the gauges update at each
constexpr size_t kBytes = 4u << 20;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The game headless, departed on the first mission and rolling; false if it did not get there.
bool driving(std::string& error) {
  auto& e = engine::Engine::get();
  e.reset();
  MainMenuController::gameStatus = GameStatus::main_menu;
  const std::string settings = "/tmp/stopline_live_map_bench_" + std::to_string(::getpid()) + ".json";
  std::remove(settings.c_str());
  e.resources().setDataDir(STOPLINE_DATA_DIR);
  e.settings().open(settings);
  registerAllComponents(e.registry());
  registerScenes(e.scenes(), STOPLINE_DATA_DIR);
  AppOptions o;
  o.headless = true;
  if (!setupPlatform(o, error) || !e.scenes().loadNow("GameScene", &error)) return false;
  for (int i = 0; i < 5; ++i) e.frame(kFrame);
  if (!MainMenuController::instance) return error = "no garage", false;
  MainMenuController::instance->OnDepartNowButtonClick();
  if (MainMenuController::gameStatus != GameStatus::game_play) return error = "no departure", false;
  if (engine::SceneObject* hb = e.activeScene()->findObject("ToggleHandBrake", true))
    if (auto* t = hb->component<engine::Toggle>()) t->setIsOn(false);
  setCurrentBusHandBrake(0.f);
  e.system<engine::Input>()->setScriptedAxis("Vertical", 0.5f);
  for (int i = 0; i < 20; ++i) e.frame(kFrame);
  std::remove(settings.c_str());
  return true;
}

void BM_MinimapAndGaugesPerDrivingFrame(benchmark::State& state) {
  std::string error;
  if (!driving(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto& e = engine::Engine::get();
  engine::Scene& s = *e.activeScene();
  VantuMinimap* mini = s.findComponent<VantuMinimap>();
  SpeedometerController* speed = s.findComponent<SpeedometerController>();
  TachometerController* rpm = s.findComponent<TachometerController>();
  if (!mini || !speed || !rpm) {
    state.SkipWithError("the HUD has no minimap or gauges");
    return;
  }
  // The frame is timed between our passes, so both see the same machine load.
  double ours = 0.0, frames = 0.0;
  int n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // One frame's worth: the window moves every 0.06 s, the gauges at every step.
    for (int k = 0; k < 2; ++k) mini->MapUpdate();
    for (int k = 0; k < kStepsPerFrame; ++k) {
      speed->show(BusTelemetry::currentSpeed + float(k));
      rpm->show(BusTelemetry::currentRMP + float(k));
    }
    benchmark::DoNotOptimize(mini->minimapPosition);
    ours += secondsSince(t0);
    state.PauseTiming();
    t0 = Clock::now();
    e.frame(kFrame);
    frames += secondsSince(t0);
    ++n;
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = frames / n * 1000.0;
  state.counters["ours_us"] = ours / n * 1e6;
  state.counters["share_of_frame"] = ours / frames;
  state.counters["goal_share"] = 0.01;
  e.scenes().clear();
  e.removeSystems();
  e.reset();
}
BENCHMARK(BM_MinimapAndGaugesPerDrivingFrame)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_PauseMapSnapshot(benchmark::State& state) {
  std::string error;
  if (!driving(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  VantuPause* pause = VantuPause::instance.get();
  if (!pause) {
    state.SkipWithError("no pause controller");
    return;
  }
  std::vector<char> src(kBytes, 1), dst(kBytes);
  std::memcpy(dst.data(), src.data(), kBytes);  // warm both buffers
  double ours = 0.0, floor = 0.0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    pause->MapUpdate();
    benchmark::ClobberMemory();
    ours += secondsSince(t0);
    state.PauseTiming();
    t0 = Clock::now();
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::ClobberMemory();
    floor += secondsSince(t0);
    state.ResumeTiming();
  }
  state.counters["x_memcpy"] = ours / floor;
  state.counters["goal_x_memcpy"] = 1.0;
  auto& e = engine::Engine::get();
  e.scenes().clear();
  e.removeSystems();
  e.reset();
}
BENCHMARK(BM_PauseMapSnapshot)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
