/*
 * Settles the quality level, then starts the game's loading. onCreate takes the platform's level
 * and, when that is the automatic one, has chooseQuality work it out from the machine's readouts.
 * onStart has GameScene prepared in the background, and half a second later loadGame stores the
 * scene's name and switches to the loading scene.
 */
#include "ui/splash_controller.hpp"

#include <charconv>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "ui/device_platform.hpp"

int SplashController::overallQuality = 6;

namespace {
constexpr const char* kGameScene = "GameScene";
}

namespace {
std::string shortest(float v) {
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, v);
  return std::string(b, r.ptr);
}
}  // namespace

// Example without a reported fill rate: shader level 30, 8 processors and 6144 MB left after
// graphics memory give 3000 × 3 × 2 = 18000. At 1920×1080 need is about 65.8; 18000 beats 65.8 ×
// 200 = 13160 but not 65.8 × 320 = 21056, so the level is 4.
QualityChoice chooseQuality(const QualityReadout& r) {
  QualityChoice c;
  int f = r.fillRate;
  if (f < 0) {
    const int s = r.shaderLevel;
    const int base = s < 10 ? 1000 : s < 20 ? 1300 : s < 30 ? 2000 : 3000;
    if (r.processors < 6)
      f = r.processors > 2 ? base * 2 : base;
    else
      f = base * 3;
    if (r.systemMemoryMB - r.graphicsMemoryMB <= 511)
      f = f / 2;
    else
      f = f * 2;
  }
  // Single precision, as the thresholds were tuned with it.
  const float need = float(r.width * r.height + 120000) * 3.f * 1e-5f;
  // Level n from 1 up takes a fill rate above need × thresholds[n]; level 0 is the floor.
  static const int thresholds[] = {5, 30, 80, 130, 200, 320};
  int level = 0;
  while (level <= 4 && float(f) > need * float(thresholds[level + 1])) ++level;
  c.fillRate = f;
  c.need = need;
  c.level = level;
  c.logLine = "Device Supported Quality: " + std::to_string(r.width) + "x" + std::to_string(r.height) + " need " +
              shortest(need) + " has " + std::to_string(f) + " = " + std::to_string(level) + " level";
  return c;
}

void SplashController::onCreate() {
  auto* p = engine::Engine::get().system<engine::Platform>();
  overallQuality = p ? p->qualityLevel() : engine::kQualityAutomatic;
  if (overallQuality == engine::kQualityAutomatic) SelectAutomaticQuality();
}

void SplashController::SelectAutomaticQuality() {
  auto* p = engine::Engine::get().system<engine::Platform>();
  if (!p) return;
  overallQuality = p->qualityLevel();
  const engine::SystemInfo s = p->systemInfo();
  QualityReadout r;
  r.fillRate = s.pixelFillRate;
  r.shaderLevel = s.shaderLevel;
  r.systemMemoryMB = s.systemMemoryMB;
  r.graphicsMemoryMB = s.graphicsMemoryMB;
  r.processors = s.processorCount;
  r.width = p->screenWidth();
  r.height = p->screenHeight();
  const QualityChoice c = chooseQuality(r);
  engine::logInfo(c.logLine);
  overallQuality = c.level;
  if (p->qualityLevel() != c.level) p->setQualityLevel(c.level);
  if (DevicePlatform::IsMobile()) p->setAntiAliasing(0);
}

void SplashController::onStart() {
  auto& store = engine::Engine::get().settings();
  store.setInt("JA_VOOU_UMA_MISSAO", 0);
  store.save();
  auto* p = engine::Engine::get().system<engine::Platform>();
  if (p) {
    p->setScreenSleep(false);
    p->setTargetFrameRate(120);
  } else {
    engine::Engine::get().clock().setTargetFrameRate(120);
  }
  // The game scene's file is read and built while the splash shows, in whole
  // 30 fps slices (the splash is a still picture), so the loading screen has
  // little left to do.
  engine::Engine::get().scenes().setBackgroundPriority(engine::LoadPriority::high);
  engine::Engine::get().scenes().prepare(kGameScene);
  // Started by name, so loadGame must stay registered as an operation.
  startTimer("loadGame", 0.5f);
}

void SplashController::loadGame() {
  auto& store = engine::Engine::get().settings();
  // Stored before the switch, since the loading scene reads "TO_LOAD" to learn what to load.
  store.setString("TO_LOAD", kGameScene);
  store.save();
  engine::Engine::get().scenes().load("Loading");
}
