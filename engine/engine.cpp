#include "engine/engine.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/gui.hpp"
#include "engine/widgets/widget_registration.hpp"

#include <algorithm>

namespace engine {

Engine::Engine()
    : scenes_(std::make_unique<SceneManager>()),
      resources_(std::make_unique<Resources>()),
      settings_(std::make_unique<SettingsStore>()) {
  scenes_->setPreparer([this](Scene& next, std::chrono::steady_clock::time_point deadline) {
    for (auto& s : systems_)
      if (!s->prepareScene(next, deadline)) return false;
    // The still colliders go into the physics world while the scene waits.
    if (next.findComponent<Collider>(true) && !next.service<PhysicsWorld>().prepare(deadline)) return false;
    return true;
  });
}

Engine::~Engine() {
  // Scenes go before the systems their components may talk to.
  scenes_.reset();
  timers_.clear();
  routines_.clear();
  removeSystems();
}

Engine& Engine::get() {
  static Engine e;
  return e;
}

void Engine::reset() {
  scenes_->clear();
  // The listed scenes too: an earlier set-up's builders may capture what is gone, and the next
  // set-up must find only its own.
  scenes_->forgetScenes();
  // A listener may point into whoever set up the engine last (a test fixture, a hub).
  scenes_->clearLoadedListeners();
  timers_.clear();
  routines_.clear();
  removeSystems();
  clock_.reset();
  layers_.clear();
  quit_ = false;
  notice_.clear();
  noticedSaveFailures_ = settings_->failedSaves();
}

SceneManager& Engine::scenes() { return *scenes_; }
Resources& Engine::resources() { return *resources_; }
SettingsStore& Engine::settings() { return *settings_; }
Scene* Engine::activeScene() { return scenes_->active(); }

void Engine::frame(double realDelta) {
  const int steps = clock_.beginFrame(realDelta);
  // 1. Platform events become input state and pointer events.
  for (auto& s : systems_) s->beginFrame(scenes_->active());
  // 2. A pending scene switch takes effect.
  scenes_->update();
  Scene* scene = scenes_->active();
  if (!scene) {
    for (auto& s : systems_) s->endFrame();
    return;
  }
  // 3. Starts.
  scene->runStarts();
  // 4. Fixed steps on the scaled clock.
  for (int i = 0; i < steps; ++i) scene->runPhysicsStep(clock_.fixedStep());
  // 5. Frame hooks, then due timers, then routines.
  scene->runFrame();
  timers_.fireDue(clock_.time());
  routines_.resumeDue(clock_.time(), clock_.realTime());
  // 6. Late frame.
  scene->runLateFrame();
  // 7. GUI pass collects, then systems draw cameras, canvases and the GUI.
  scene->runGui();
  showNotice();
  for (auto& s : systems_) s->render(*scene);
  // 8. Deferred destructions.
  scene->flushDestroyed();
  for (auto& s : systems_) s->endFrame();
}

void Engine::showNotice() {
  // Unsaved progress is lost at the next start: the player has to know now.
  if (settings_->failedSaves() != noticedSaveFailures_) {
    noticedSaveFailures_ = settings_->failedSaves();
    notice_ = "Progress could not be saved: " + settings_->lastSaveError();
    noticeUntil_ = clock_.realTime() + kNoticeSeconds;
  }
  if (!notice_.empty() && clock_.realTime() > noticeUntil_) notice_.clear();
  Gui* gui = notice_.empty() ? nullptr : Gui::current();
  if (!gui) return;
  const Vec2 screen = gui->screenSize();
  const float size = std::max(14.f, screen.y / 32.f);
  const PixelRect band{screen.x * 0.1f, size * 0.5f, screen.x * 0.8f, size * 2.f};
  gui->rect(band, Color(0.55f, 0.08f, 0.06f, 0.92f));
  gui->label(band, notice_, size, Color(1.f), Alignment::MiddleCenter);
}

void registerEngineComponents(Registry& r) {
  registerSceneAssetKinds(r);  // "template"
  registerRenderComponents(r);
  registerWidgetComponents(r);
  registerAudioComponents(r);
  registerPhysicsComponents(r);
}

}  // namespace engine
