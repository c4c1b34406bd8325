/*
 * Runs the loading screen: onCreate settles the quality level, then onStart resets the widgets and
 * starts a routine that loads the next scene in the background and shows its progress. The scene
 * to load arrives through the static nextSceneName, which a named load clears once it has been
 * requested. The version label reads the quality level, so onCreate has to run before onStart.
 */
#include "kit/vantu_loading_scene.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "kit/vantu_build_config.hpp"

std::string VantuLoadingScene::nextSceneName;
bool VantuLoadingScene::showFeaturedGame = false;
// Index 2 is the fallback StartLoad uses, so the order matters.
const char* const VantuLoadingScene::kBuildScenes[] = {"Splash", "Loading", "GameScene", "LoadingScene"};

namespace {
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n\v\f") - a + 1);
}
}  // namespace

// Grades the machine from 0 to 5: processors (at most 4) plus a memory bonus, less a penalty that
// grows as the screen gets smaller, less one. For 2 processors, 1024 MB system and 256 MB graphics
// memory at 1280 × 720: 768 MB gives 2 + 1 = 3, 921600 pixels cost 1, so the level is 3 - 1 - 1 =
// 1.
int kitQualityLevel(int processors, int systemMemoryMB, int graphicsMemoryMB, int width, int height) {
  const int cpus = std::clamp(processors, 1, 4);
  const int memory = systemMemoryMB - graphicsMemoryMB;
  int level = memory >= 1024 ? cpus + 2 : memory >= 512 ? cpus + 1 : cpus;
  // Widened before multiplying so that large sizes cannot overflow int.
  const long long pixels = (long long)width * height;
  const int penalty = pixels >= 2073600 ? 0 : pixels >= 921600 ? 1 : pixels >= 614400 ? 2 : pixels >= 307200 ? 3 : 4;
  return std::clamp(level - penalty - 1, 0, 5);
}

// Takes a fraction and rounds to the nearest whole percent: 0.456 gives "46%".
std::string kitPercentText(float percent) { return std::to_string(int(std::lround(percent * 100.f))) + "%"; }

std::string VantuLoadingScene::versionLabel(int qualityLevel) {
  return "V" + VantuBuildConfig::BUILD_VERSION + " (" + VantuBuildConfig::BUILD_CODE_VERSION + ") Q" +
         std::to_string(qualityLevel);
}

// If choosing a quality fails, level 3 is set and the screen carries on. A blank scene name also
// turns the featured game off.
void VantuLoadingScene::onCreate() {
  try {
    CheckAutoQuality();
    if (trim(nextSceneName).empty()) showFeaturedGame = false;
  } catch (const std::exception& e) {
    engine::logError("VantuLoadingScene: ", e.what());
    if (auto* p = engine::Engine::get().system<engine::Platform>()) p->setQualityLevel(3);
  }
}

// A level that is already fixed is left alone; only the automatic setting is replaced.
void VantuLoadingScene::CheckAutoQuality() {
  auto* p = engine::Engine::get().system<engine::Platform>();
  if (p && p->qualityLevel() == engine::kQualityAutomatic) SelectAutomaticQuality();
}

void VantuLoadingScene::SelectAutomaticQuality() {
  auto* p = engine::Engine::get().system<engine::Platform>();
  if (!p) throw std::runtime_error("no platform to read the system from");
  const engine::SystemInfo s = p->systemInfo();
  const int cpus = std::clamp(s.processorCount, 1, 4);
  engine::logInfo("systemMemorySize: ", s.systemMemoryMB);
  engine::logInfo("graphicsMemorySize: ", s.graphicsMemoryMB);
  // Logs the same difference that kitQualityLevel grades as memory.
  engine::logInfo("vram: ", s.systemMemoryMB - s.graphicsMemoryMB);
  engine::logInfo("cpus: ", cpus);
  overallQuality = kitQualityLevel(s.processorCount, s.systemMemoryMB, s.graphicsMemoryMB, p->screenWidth(),
                                   p->screenHeight());
  const engine::PlatformId id = p->platform();
  if (id == engine::PlatformId::android || id == engine::PlatformId::ios) p->setAntiAliasing(0);
  p->setQualityLevel(overallQuality);
}

void VantuLoadingScene::show(float percent) {
  if (engine::Text* t = percentage.get()) t->text = kitPercentText(percent);
  if (engine::Image* bar = imageBar.get()) bar->fillAmount = percent;
}

void VantuLoadingScene::onStart() {
  // A second start must not launch a second load.
  if (loadingStarted) return;
  loadingStarted = true;
  if (engine::Text* t = percentage.get()) t->text = "0%";
  if (engine::Image* bar = imageBar.get()) bar->fillAmount = 0.f;
  auto* p = engine::Engine::get().system<engine::Platform>();
  if (engine::Text* v = versionText.get()) v->text = versionLabel(p ? p->qualityLevel() : engine::kQualityAutomatic);
  if (engine::Image* f = featuredGame.get()) f->object().setActive(showFeaturedGame);
  startRoutine(StartLoad(nextSceneName));
}

// The name is taken by value because the routine clears nextSceneName while it is still running.
engine::Routine VantuLoadingScene::StartLoad(std::string sceneName) {
  auto& scenes = engine::Engine::get().scenes();
  const bool named = !trim(sceneName).empty();
  std::string target = named ? sceneName : kBuildScenes[2];
  // The guard: with nothing in the build beyond this screen there is nothing to go to.
  int listed = 0;
  for (const char* n : kBuildScenes) listed += scenes.has(n);
  // Also stops when no name was given and the fallback scene is absent.
  if (listed < 2 || (!named && !scenes.has(target))) {
    engine::logError("[VANTUTOOLS ERROR] Cena (1) não encontrada... só existe uma cena ativa no Build Settings!!");
    co_await engine::nextFrame();
    co_return;
  }
  co_await engine::waitRealSeconds(0.35f);
  scenes.setBackgroundPriority(engine::LoadPriority::high);
  float percent = 0.f;
  if (named && !scenes.has(target)) {
    // A name this build lacks: the garage rather than a screen that loads nothing.
    engine::logInfo("scene '", target, "' is not part of this build; loading ", kBuildScenes[2], " instead");
    target = kBuildScenes[2];
  }
  auto op = scenes.loadInBackground(target);
  // Cleared even if no operation came back, so a later loading screen does not repeat this
  // request.
  if (named) nextSceneName.clear();
  if (!op) co_return;
  while (!op->done()) {
    percent = op->progress();
    show(percent);
    co_await engine::nextFrame();
  }
  show(1.f);
  if (engine::Text* t = percentage.get()) t->text = "100%";
  // Leaves the full bar up for one more frame before the routine ends.
  co_await engine::nextFrame();
}
