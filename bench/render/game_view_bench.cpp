// The game scene as a player sees it, offscreen at 1280×720: the time from an
// empty engine to the first garage frame, then whole frames (game logic,
// widgets, rendering) of the garage and of driving, the camera following the
// bus at its first stop. The goals (1 s, 16.7 ms) are reported beside them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/setup.hpp"
#include "bus/control_settings.hpp"
#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/resources.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "ui/main_menu_controller.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kDelta = 1.0 / 60.0;  // fixed, so every run simulates the same

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Figures {
  double median = 0, p99 = 0;
};
Figures figuresOf(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  const auto rank = [&](double p) { return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
  return {rank(0.5), rank(0.99)};
}

engine::Transform* busTransform() {
  for (vehicle::BusPhysicsController* c : engine::Engine::get().activeScene()->findComponents<vehicle::BusPhysicsController>())
    if (c->object().activeInHierarchy()) return &c->transform();
  return nullptr;
}

// The engine set up as the game sets it up, with its data, settings and scenes. A
// returning player sees no first-launch cards over the views being timed.
void openGame(engine::Engine& e, const std::string& settings, bool returningPlayer) {
  e.resources().setDataDir(STOPLINE_DATA_DIR);
  e.settings().open(settings);
  if (returningPlayer) {
    e.settings().setInt(controls::kHelpSeenKey, 1);
    e.settings().setInt(controls::kStyleChosenKey, 1);
  }
  registerAllComponents(e.registry());
  registerScenes(e.scenes(), STOPLINE_DATA_DIR);
}

bool inGarage() { return MainMenuController::instance && MainMenuController::gameStatus == GameStatus::main_menu; }

engine::GlRenderer* renderer() { return dynamic_cast<engine::GlRenderer*>(engine::Engine::get().system<engine::Renderer>()); }

// Frames timed one by one; the renderer waits for the picture each time.
std::vector<double> timeFrames(int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto t0 = Clock::now();
    engine::Engine::get().frame(kDelta);
    glFinish();
    ms.push_back(msSince(t0));
  }
  return ms;
}
}  // namespace

static void BM_GameSceneFrames(benchmark::State& state) {
  auto& e = engine::Engine::get();
  e.reset();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string settings = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/stopline_bench_settings.json";
  std::remove(settings.c_str());
  for (auto _ : state) {
    MainMenuController::gameStatus = GameStatus::main_menu;  // a process-wide static; the game starts there
    const auto t0 = Clock::now();
    openGame(e, settings, true);
    AppOptions opt;
    std::string error;
    if (!setupPlatform(opt, error) || !renderer()) {
      state.SkipWithError(("no offscreen GL: " + error).c_str());
      return;
    }
    renderer()->setPacing(false);
    e.system<engine::Platform>()->setQualityLevel(static_cast<int>(state.range(0)));
    // STOPLINE_BENCH_MSAA=N overrides the level's multisampling, to see what it costs.
    if (const char* aa = std::getenv("STOPLINE_BENCH_MSAA")) e.system<engine::Platform>()->setAntiAliasing(std::atoi(aa));
    if (!e.scenes().loadNow("GameScene", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < 10 && !inGarage(); ++i) e.frame(kDelta);
    glFinish();
    const double loadS = msSince(t0) / 1000.0;
    if (!inGarage()) {
      state.SkipWithError("the garage did not open");
      return;
    }
    timeFrames(30);  // the menu settles
    const Figures garage = figuresOf(timeFrames(300));
    // STOPLINE_BENCH_SHOTS=PREFIX: pictures of both views at PREFIX<level>-garage.png, -driving.png.
    const char* shots = std::getenv("STOPLINE_BENCH_SHOTS");
    const std::string shot = shots ? shots + std::to_string(state.range(0)) : "";
    if (shots) renderer()->saveScreenshot(shot + "-garage.png");

    MainMenuController::instance->OnDepartNowButtonClick();
    if (MainMenuController::gameStatus != GameStatus::game_play) {
      state.SkipWithError("the bus did not depart");
      return;
    }
    timeFrames(120);  // the follow camera reaches the bus
    const Figures driving = figuresOf(timeFrames(300));
    const auto& s = renderer()->stats();

    state.counters["garage_s"] = loadS;
    state.counters["garage_goal_s"] = 1.0;
    state.counters["garage_median_ms"] = garage.median;
    state.counters["garage_p99_ms"] = garage.p99;
    state.counters["driving_median_ms"] = driving.median;
    state.counters["driving_p99_ms"] = driving.p99;
    state.counters["goal_ms"] = 16.7;
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    if (shots) renderer()->saveScreenshot(shot + "-driving.png");

    // The same view with traffic in it: a dozen of the city's cars put on the road ahead.
    if (engine::Transform* bus = busTransform()) {
      int placed = 0;
      for (engine::SceneObject* car : e.activeScene()->findAllWithTag("NPC")) {
        engine::Transform* root = car->transform().parent();
        if (!root || placed >= 12) continue;
        const float ahead = 14.f + 7.f * float(placed / 2), side = placed % 2 ? 2.f : -2.f;
        root->setPositionAndRotation(bus->position() + bus->forward() * ahead + bus->right() * side,
                                     placed % 2 ? bus->rotation() : bus->rotation() * engine::quatFromEuler({0.f, 180.f, 0.f}));
        ++placed;
      }
      timeFrames(30);
      const Figures traffic = figuresOf(timeFrames(300));
      state.counters["traffic_cars_placed"] = placed;
      state.counters["traffic_driving_median_ms"] = traffic.median;
      state.counters["traffic_driving_p99_ms"] = traffic.p99;
      state.counters["traffic_goal_ms"] = 8.0;
      if (shots) renderer()->saveScreenshot(shot + "-traffic.png");
    }
    e.scenes().clear();
    e.removeSystems();
  }
  std::remove(settings.c_str());
}
// Frame to frame while driving at 2340×1080, as the game loop sees it (swap and pacing
// included), with the pacer off and then on. A pacer that loses the grid shows when
// frames take a little more than the period: the pacer's rate is set so that the
// period is 85 % of the unpaced median frame, and paced p99 is held against the
// unpaced p99 (its floor) of the same run. The game's own rate (frames shorter than
// its period) is measured as well: there every frame must be on time.
static void BM_FramePacing(benchmark::State& state) {
  auto& e = engine::Engine::get();
  e.reset();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string settings = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/stopline_bench_pacing_settings.json";
  std::remove(settings.c_str());
  for (auto _ : state) {
    MainMenuController::gameStatus = GameStatus::main_menu;
    openGame(e, settings, true);
    AppOptions opt;
    opt.width = 2340;
    opt.height = 1080;
    std::string error;
    if (!setupPlatform(opt, error) || !renderer()) {
      state.SkipWithError(("no offscreen GL: " + error).c_str());
      return;
    }
    if (!e.scenes().loadNow("GameScene", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < 10 && !inGarage(); ++i) e.frame(kDelta);
    if (!inGarage()) {
      state.SkipWithError("the garage did not open");
      return;
    }
    MainMenuController::instance->OnDepartNowButtonClick();
    auto intervals = [&](bool paced, int n) {
      renderer()->setPacing(paced);
      std::vector<double> ms;
      auto last = Clock::now();
      for (int i = 0; i < n; ++i) {
        e.frame(kDelta);
        const auto now = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
      }
      return ms;
    };
    intervals(false, 120);  // the follow camera reaches the bus
    const int gameFps = e.clock().targetFrameRate();
    const double frameMs = figuresOf(intervals(false, 60)).median;
    const int overFps = static_cast<int>(std::ceil(1000.0 / (0.85 * frameMs)));
    // Blocks of each in turn, so that a change in the machine's load meets both alike;
    // the first frames after a switch are left out.
    auto compare = [&](int fps, std::vector<double>& unpacedMs, std::vector<double>& pacedMs) {
      e.clock().setTargetFrameRate(fps);
      for (int block = 0; block < 20; ++block) {
        for (bool paced : {false, true}) {
          intervals(paced, 3);
          std::vector<double> ms = intervals(paced, 30);
          (paced ? pacedMs : unpacedMs).insert((paced ? pacedMs : unpacedMs).end(), ms.begin(), ms.end());
        }
      }
    };
    std::vector<double> unpacedMs, pacedMs, gameUnpacedMs, gamePacedMs;
    compare(overFps, unpacedMs, pacedMs);
    if (gameFps > 0) compare(gameFps, gameUnpacedMs, gamePacedMs);
    e.clock().setTargetFrameRate(gameFps);
    const Figures unpaced = figuresOf(unpacedMs);
    const Figures paced = figuresOf(pacedMs);
    auto fps = [](const std::vector<double>& ms) {
      double total = 0;
      for (double v : ms) total += v;
      return total > 0 ? 1000.0 * double(ms.size()) / total : 0.0;
    };
    state.counters["pacer_fps"] = overFps;
    state.counters["unpaced_median_ms"] = unpaced.median;
    state.counters["unpaced_p99_ms"] = unpaced.p99;
    state.counters["paced_median_ms"] = paced.median;
    state.counters["paced_p99_ms"] = paced.p99;
    state.counters["unpaced_fps"] = fps(unpacedMs);
    state.counters["paced_fps"] = fps(pacedMs);
    state.counters["p99_ratio"] = unpaced.p99 > 0 ? paced.p99 / unpaced.p99 : 0;
    state.counters["goal_ratio"] = 1.1;
    if (!gamePacedMs.empty()) {
      state.counters["game_fps_target"] = gameFps;
      state.counters["game_paced_fps"] = fps(gamePacedMs);
      state.counters["game_paced_p99_ms"] = figuresOf(gamePacedMs).p99;
      state.counters["game_unpaced_p99_ms"] = figuresOf(gameUnpacedMs).p99;
    }
    e.scenes().clear();
    e.removeSystems();
  }
  std::remove(settings.c_str());
}
BENCHMARK(BM_FramePacing)->Iterations(1)->Unit(benchmark::kSecond);

// The real start, offscreen at the game's window size and pacing: splash (its
// 0.5 s wait), loading screen, garage, on the wall clock, from an empty engine
// (the process's own start-up is left out). Beside the launch and the time after
// the splash, their goals (1 s, 0.45 s); beside the loading screen's frames, a
// 30 fps frame; beside the frame that switches to the garage (its hooks, its
// first physics step and drawing), its floor: a garage frame with nothing to start.
static void BM_StartChainToGarage(benchmark::State& state) {
  auto& e = engine::Engine::get();
  e.reset();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string settings = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/stopline_bench_chain_settings.json";
  std::remove(settings.c_str());
  std::vector<double> launch, afterSplash, switchFrame, loadingFrames, garageFrames;
  for (auto _ : state) {
    MainMenuController::gameStatus = GameStatus::main_menu;
    const auto t0 = Clock::now();
    openGame(e, settings, false);
    e.scenes().prepare("GameScene");  // as the game asks for it, before the window opens
    AppOptions opt;
    std::string error;
    if (!setupPlatform(opt, error) || !renderer()) {
      state.SkipWithError(("no offscreen GL: " + error).c_str());
      return;
    }
    if (!e.scenes().loadNow("Splash", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // From the end of the frame whose timer asked for the loading screen.
    Clock::time_point loadingAt{};
    auto last = Clock::now();
    while (!inGarage() && msSince(t0) < 20000.0) {
      const auto start = Clock::now();
      const bool wasLoading = e.scenes().activeName() == "Loading";
      e.frame(std::chrono::duration<double>(start - last).count());
      last = start;
      const std::string now = e.scenes().activeName();
      if (now == "Loading" && loadingAt == Clock::time_point{}) loadingAt = start;
      if (now == "Loading") loadingFrames.push_back(msSince(start));
      if (wasLoading && now == "GameScene") switchFrame.push_back(msSince(start));
    }
    if (!inGarage() || loadingAt == Clock::time_point{}) {
      state.SkipWithError("the start did not reach the garage through the loading screen");
      return;
    }
    launch.push_back(msSince(t0) / 1000.0);
    afterSplash.push_back(std::chrono::duration<double>(Clock::now() - loadingAt).count());
    timeFrames(10);
    const std::vector<double> steady = timeFrames(30);
    garageFrames.insert(garageFrames.end(), steady.begin(), steady.end());
    e.scenes().clear();
    e.removeSystems();
    e.reset();
  }
  std::remove(settings.c_str());
  const Figures loading = figuresOf(loadingFrames);
  state.counters["launch_s"] = figuresOf(launch).median;
  state.counters["launch_goal_s"] = 1.0;
  state.counters["after_splash_s"] = figuresOf(afterSplash).median;
  state.counters["after_splash_goal_s"] = 0.45;
  state.counters["loading_frames"] = static_cast<double>(loadingFrames.size());
  state.counters["loading_median_ms"] = loading.median;
  state.counters["loading_p99_ms"] = loading.p99;
  state.counters["loading_goal_ms"] = 1000.0 / 30.0;
  state.counters["switch_frame_ms"] = figuresOf(switchFrame).median;
  state.counters["floor_garage_frame_ms"] = figuresOf(garageFrames).median;
}
BENCHMARK(BM_StartChainToGarage)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

// The level the game starts with, and the lowest.
BENCHMARK(BM_GameSceneFrames)->Arg(engine::kQualityAutomatic)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
