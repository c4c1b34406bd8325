/*
 * Runs the loading screen as a routine that picks a scene name from the settings, starts a
 * background load and shows its progress once a frame until it is done. The static members outlive
 * one loading screen: lastPercent is reset for each load, while debugger keeps growing.
 */
#include "ui/loading_scene.hpp"

#include <malloc.h>

#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/world_text.hpp"
#include "ui/screen_fade.hpp"

std::string LoadingScene::SceneToLoad;
std::string LoadingScene::debugger;
float LoadingScene::lastPercent = 0.f;

namespace {
constexpr const char* kGarageScene = "GameScene";
}

std::string LoadingScene::sceneFromStore() {
  std::string name = engine::Engine::get().settings().getString("TO_LOAD");
  return name.empty() ? "MainMenu" : name;
}

// The cast drops the fraction, so 0.426 gives " 42 %".
std::string LoadingScene::percentText(float p) { return " " + std::to_string(int(p * 100.f)) + " %"; }

void LoadingScene::onStart() { startRoutine(load()); }

void LoadingScene::Garbage() {
  // Cached assets that no scene holds any more, then the allocator's free pages.
  engine::Engine::get().resources().releaseUnused();
  // Has to follow the release, since only memory already freed can go back to the system.
  malloc_trim(0);
}

void LoadingScene::show(float progress) {
  // Progress never moves backwards: 0.4 reported after 0.5 still shows 0.5.
  percent = progress < lastPercent ? lastPercent : progress;
  if (engine::WorldText* t = completion.get()) t->text = percentText(percent);
  if (engine::SceneObject* bar = completionBar.get())
    bar->transform().setLocalScale({maxXScale * percent, 1.5f, 1.f});
  lastPercent = percent;
}

engine::Routine LoadingScene::load() {
  ScreenFade::FullDark();
  ScreenFade::SetDepth(99);
  auto& e = engine::Engine::get();
  // Stays paused through the garage until a departure lets it play.
  if (auto* audio = e.system<engine::AudioSystem>()) audio->setPaused(true);
  startTimer("Garbage", 0.5f);
  // Without this reset, the value left by an earlier load would hold the bar at its old level.
  lastPercent = 0.f;
  SceneToLoad = sceneFromStore();
  if (engine::WorldText* trail = completionCena.get()) {
    debugger += "->" + SceneToLoad;
    trail->text = debugger;
  }
  auto& scenes = e.scenes();
  // A copy, so SceneToLoad and the trail keep the stored name even when the fallback is loaded.
  std::string target = SceneToLoad;
  // A stored name this build lacks would leave the screen loading nothing.
  if (!scenes.has(target) && scenes.has(kGarageScene)) {
    engine::logInfo("scene '", target, "' is not part of this build; loading ", kGarageScene, " instead");
    target = kGarageScene;
  }
  scenes.setBackgroundPriority(engine::LoadPriority::low);
  asyncOperation = scenes.loadInBackground(target);
  if (!asyncOperation) co_return;
  // This local copy keeps the operation alive across the waits below, even if the member is
  // reassigned.
  std::shared_ptr<engine::LoadOperation> op = asyncOperation;
  while (true) {
    if (op->done()) co_return;
    show(op->progress());
    co_await engine::nextFrame();
  }
}
