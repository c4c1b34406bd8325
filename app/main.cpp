// stopline: the game.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/options.hpp"
#include "app/setup.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"

namespace fs = std::filesystem;

namespace {
std::string exeDir(const char* argv0) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) p = fs::absolute(argv0, ec);
  return p.parent_path().string();
}

int fail(const std::string& msg) {
  std::fprintf(stderr, "stopline: %s\n", msg.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  AppOptions opt;
  std::string error;
  if (!parseOptions(argc, argv, opt, error)) return fail(error + " (see --help)");
  if (opt.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }

  std::string dataDir = opt.dataDir.empty() ? (fs::path(exeDir(argv[0])) / ".." / "data").string() : opt.dataDir;
  std::error_code ec;
  if (!fs::is_directory(dataDir, ec)) return fail("data folder '" + dataDir + "' not found");
  dataDir = fs::canonical(dataDir, ec).string();

  auto& engine = engine::Engine::get();
  engine.resources().setDataDir(dataDir);
  engine.settings().open(opt.settingsFile.empty() ? engine::SettingsStore::defaultPath() : opt.settingsFile);
  registerAllComponents(engine.registry());
  registerScenes(engine.scenes(), dataDir);

  const std::string sceneName = opt.scene.empty() ? defaultSceneName(engine.scenes()) : opt.scene;
  if (!engine.scenes().has(sceneName)) {
    std::string known;
    for (auto& n : engine.scenes().names()) known += (known.empty() ? "" : ", ") + n;
    return fail("unknown scene '" + sceneName + "' (scenes: " + known + ")");
  }
  if (!setupPlatform(opt, error)) return fail(error);
  if (!engine.scenes().loadNow(sceneName, &error)) return fail(error);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const double headlessDelta = 1.0 / 50.0;
  while (!engine.quitRequested()) {
    double dt = headlessDelta;
    if (!engine.headless()) {
      auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    engine.frame(dt);
    if (opt.quitAfter && engine.clock().time() >= *opt.quitAfter) break;
  }
  finishPlatform(opt);
  engine.scenes().clear();
  return 0;
}
