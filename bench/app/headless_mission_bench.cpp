// The first mission of a bus played headless by the autopilot, as `--headless
// --autopilot` plays it: the game scene loaded, the garage, the departure, every stop
// and the way back. Game seconds per wall second, against the goal of 500, once with
// the mission alone (garage click to garage), once with the scene load too, and once
// for the whole run from the load's start (the garage's first frames included); with
// the city's forty cars, and side by side without them (as --no-traffic plays it),
// where traffic is held to 150× real time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "app/autopilot.hpp"
#include "app/setup.hpp"
#include "engine/engine.hpp"
#include "engine/platform/host.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "ui/main_menu_controller.hpp"

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
}  // namespace

static void BM_HeadlessAutopilotMission(benchmark::State& state) {
  const std::string bus = state.range(0) == 0 ? "URBAN_NEW_YORK_BUS" : "ARTICULATED_MOTOR_BUS";
  const bool traffic = state.range(1) != 0;
  const std::string settings = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/stopline_bench_mission_" + std::to_string(state.range(0)) + ".json";
  std::FILE* quiet = std::fopen("/dev/null", "w");
  auto& e = engine::Engine::get();
  double sim = 0, wall = 0, load = 0, whole = 0;
  for (auto _ : state) {
    e.reset();
    std::remove(settings.c_str());
    MainMenuController::gameStatus = GameStatus::main_menu;
    const auto t0 = Clock::now();
    e.resources().setDataDir(STOPLINE_DATA_DIR);
    e.settings().open(settings);
    registerAllComponents(e.registry());
    registerScenes(e.scenes(), STOPLINE_DATA_DIR);
    AppOptions opt;
    opt.headless = true;
    std::string error;
    if (!setupPlatform(opt, error) || !e.scenes().loadNow("GameScene", &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (!traffic)
      if (engine::SceneObject* cars = e.activeScene()->findObject("Traffic", true)) cars->setActive(false);
    load = secondsSince(t0);
    AutopilotPlan plan;
    plan.bus = bus;
    plan.firstMission = 1;
    Autopilot pilot(plan, quiet);
    const double headlessDelta = 5 * engine::GameClock::kFixedStep;
    while (!e.quitRequested() && !pilot.finished() && e.clock().time() < 3000.0) {
      pilot.beforeFrame();
      if (pilot.finished()) break;
      e.frame(headlessDelta);
    }
    if (pilot.exitCode() != 0 || pilot.results().empty()) {
      state.SkipWithError(("the mission did not complete (exit code " + std::to_string(pilot.exitCode()) + ")").c_str());
      break;
    }
    whole = secondsSince(t0);
    sim = pilot.results().front().simSeconds;
    wall = pilot.results().front().wallSeconds;
    e.scenes().clear();
    e.removeSystems();
  }
  e.reset();
  std::remove(settings.c_str());
  std::fclose(quiet);
  state.counters["sim_s"] = sim;
  state.counters["mission_wall_s"] = wall;
  state.counters["scene_load_s"] = load;
  state.counters["realtime_x"] = wall > 0 ? sim / wall : 0;
  state.counters["with_load_realtime_x"] = wall + load > 0 ? sim / (wall + load) : 0;
  // Everything from the load's start to the return to the garage: also the garage's
  // first frames (the colliders' building, the start hooks) before the click.
  state.counters["whole_s"] = whole;
  state.counters["whole_realtime_x"] = whole > 0 ? sim / whole : 0;
  state.counters["goal_x"] = 500;
  state.counters["traffic"] = traffic ? 1 : 0;
  state.counters["traffic_goal_x"] = 150;
  state.SetLabel(std::string("allocator: ") + engine::memoryAllocator());
}
BENCHMARK(BM_HeadlessAutopilotMission)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"bus", "traffic"})
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
