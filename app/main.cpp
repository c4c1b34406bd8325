// stopline: the game.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/autopilot.hpp"
#include "app/autopilot_all.hpp"
#include "app/autopilot_keys.hpp"
#include "bus/control_settings.hpp"
#include "app/options.hpp"
#include "app/run_timings.hpp"
#include "app/setup.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/host.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "ui/main_menu_controller.hpp"

namespace fs = std::filesystem;

namespace {
std::string exePath(const char* argv0) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) p = fs::absolute(argv0, ec);
  return p.string();
}
std::string exeDir(const char* argv0) { return fs::path(exePath(argv0)).parent_path().string(); }

int fail(const std::string& msg) {
  std::fprintf(stderr, "stopline: %s\n", msg.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  AppOptions opt;
  std::string error;
  if (!parseOptions(argc, argv, opt, error)) return fail(error + " (see --help)");
  // Shared with the frame and finish steps, which may outlive main's scope.
  auto runTimings = std::make_shared<RunTimings>(opt.timings);
  if (opt.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }

  std::string dataDir = opt.dataDir.empty() ? (fs::path(exeDir(argv[0])) / ".." / "data").string() : opt.dataDir;
  std::error_code ec;
  if (!fs::is_directory(dataDir, ec)) return fail("data folder '" + dataDir + "' not found");
  if (!fs::is_directory(fs::path(dataDir) / "scenes", ec))
    return fail("'" + dataDir + "' is no data folder of the game (it has no scenes folder)");
  dataDir = fs::canonical(dataDir, ec).string();
  // Every bus at once: child processes of this executable do the playing.
  if (opt.allMissions && opt.bus.empty()) return runAllMissions(opt, exePath(argv[0]), dataDir);

  auto& engine = engine::Engine::get();
  engine.resources().setDataDir(dataDir);
  if (!engine.settings().open(opt.settingsFile.empty() ? engine::SettingsStore::defaultPath("stopline") : opt.settingsFile,
                              &error))
    return fail(error);
  registerAllComponents(engine.registry());
  registerScenes(engine.scenes(), dataDir);

  const std::string sceneName = opt.scene.empty() ? defaultSceneName(engine.scenes()) : opt.scene;
  // Whatever comes first, the start ends in the game scene: without it nothing can be played.
  if (opt.scene.empty() && !engine.scenes().has("GameScene"))
    return fail("the game scene '" + (fs::path(dataDir) / "scenes" / "GameScene.json").string() + "' is missing");
  if (!engine.scenes().has(sceneName)) {
    std::string known;
    for (auto& n : engine.scenes().names()) known += (known.empty() ? "" : ", ") + n;
    return fail("unknown scene '" + sceneName + "' (scenes: " + known + ")");
  }
  // The splash has the game scene read ahead; asked now, the read runs while
  // the window and the graphics driver open.
  if (sceneName == "Splash" && engine.scenes().has("GameScene")) engine.scenes().prepare("GameScene");
  std::string demoSettings;
  if (!setupPlatform(opt, error)) {
    // Started with no flags where no display opens (a server, a container): show
    // the autopilot playing the selected mission instead of failing.
    if (argc > 1 || opt.headless) return fail(error);
    std::printf("stopline: no display could be opened (%s); playing the headless autopilot demo instead\n",
                error.c_str());
    std::fflush(stdout);
    engine.removeSystems();
    opt.headless = opt.autopilot = true;
    // The demo plays on a copy of the player's settings, so it unlocks nothing of theirs.
    demoSettings = (fs::temp_directory_path(ec) / ("stopline_demo_" + std::to_string(::getpid()) + ".json")).string();
    fs::copy_file(engine.settings().path(), demoSettings, fs::copy_options::overwrite_existing, ec);
    if (!engine.settings().open(demoSettings, &error)) return fail(error);
    if (!setupPlatform(opt, error)) return fail(error);
  }
  engine.scenes().addLoadedListener([runTimings](engine::Scene& s) { runTimings->sceneActive(s.name()); });
  // Without traffic the cars' root is switched off in every scene that has one.
  if (opt.noTraffic)
    engine.scenes().addLoadedListener([](engine::Scene& s) {
      if (engine::SceneObject* cars = s.findObject("Traffic", true)) cars->setActive(false);
    });
  if (!engine.scenes().loadNow(sceneName, &error)) return fail(error);

  std::unique_ptr<Autopilot> pilot;
  double handsFrame = 0.0;  // hands that need a player's frame rate get it
  if (opt.autopilot) {
    AutopilotPlan plan;
    plan.bus = opt.bus;
    plan.firstMission = opt.mission;
    plan.count = opt.missions;
    plan.wholeCatalogue = opt.allMissions;
    plan.driveIntoSea = opt.driveIntoSea;
    if (opt.keysOnly) {
      const controls::KeyRates r = controls::keyRatesFor(controls::steeringSensitivity());
      plan.hands = std::make_shared<KeyboardHands>(r.steerRise, r.steerFall, r.pedalRise, r.pedalFall);
      handsFrame = plan.hands->frameSeconds();
    }
    plan.loop = opt.autopilotLoop;
    pilot = std::make_unique<Autopilot>(plan);
  }

  using Clock = std::chrono::steady_clock;
  // Headless frames advance five fixed steps each: the physics, timers and
  // passengers run exactly as at any frame rate, and the per-frame passes
  // (visibility, widgets) run once per tenth of a second of game time.
  const double headlessDelta = handsFrame > 0.0 ? handsFrame : 5 * engine::GameClock::kFixedStep;
  // The loop's state is held by the frame function itself: where the host
  // calls the frames (a browser page), main has returned before the first one.
  std::shared_ptr<Autopilot> autopilot = std::move(pilot);
  auto frame = [&engine, opt, autopilot, runTimings, headlessDelta, last = Clock::now()]() mutable {
    if (engine.quitRequested()) return false;
    double dt = headlessDelta;
    const auto now = Clock::now();
    // A background load runs on the wall clock, so headless frames do too while
    // one is in progress: the loading screen's game time stays what a player sees.
    if (!engine.headless()) {
      dt = std::chrono::duration<double>(now - last).count();
    } else if (engine.scenes().loadingInBackground()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // leave the worker the processor
      dt = std::chrono::duration<double>(Clock::now() - last).count();
    }
    last = Clock::now();
    if (autopilot) {
      autopilot->beforeFrame();
      if (autopilot->finished()) return false;
    }
    runTimings->frameBegin();
    engine.frame(dt);
    runTimings->frameEnd(MainMenuController::instance && MainMenuController::gameStatus == GameStatus::main_menu,
                         MainMenuController::gameStatus == GameStatus::game_play);
    if (opt.quitAfter && engine.clock().time() >= *opt.quitAfter) {
      if (autopilot) autopilot->timeOut();
      return false;
    }
    return true;
  };
  auto finish = [&engine, opt, autopilot, runTimings, demoSettings]() {
    finishPlatform(opt);
    if (opt.timings) std::printf("%s\n", runTimings->report().c_str());
    engine.scenes().clear();
    std::error_code ec;
    if (!demoSettings.empty()) fs::remove(demoSettings, ec);
    return autopilot ? autopilot->exitCode() : 0;
  };
  return engine::runMainLoop(std::move(frame), std::move(finish));
}
