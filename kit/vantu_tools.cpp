/*
 * Keeps one hub object alive across scene loads and gives access to its social, notification and
 * recording parts. Instance returns the live hub, or finds one in the active scene, or makes one
 * from the resource template. onCreate registers the hub, sets the frame rate and starts the
 * recording and social parts; from then on the hub measures frame times and frees unused memory
 * after scene loads. Pausing and switching scenes also go through here, using static state that
 * outlives a single call.
 */
#include "kit/vantu_tools.hpp"

#include <malloc.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/selectable.hpp"
#include "kit/vantu_build_config.hpp"
#include "kit/vantu_loading_scene.hpp"
#include "kit/vantu_rec_game_play.hpp"
#include "kit/vantu_social.hpp"

engine::Ref<VantuTools> VantuTools::_Instance;
float VantuTools::oldTimeScale = 1.f;
float VantuTools::lastFrameTime = 0.f;
float VantuTools::realDeltaTime = 0.f;
int VantuTools::collections = 0;

namespace {

// A scale this close to zero counts as zero.
bool nearZero(float v) { return std::fabs(v) < std::numeric_limits<float>::min(); }

void setAudioPaused(bool paused) {
  if (auto* audio = engine::Engine::get().system<engine::AudioSystem>()) audio->setPaused(paused);
}

float realNow() { return float(engine::Engine::get().clock().realTime()); }

}  // namespace

// Never returns null: a missing scene, a missing template or a template without the component
// throws instead. With a live hub no active scene is needed.
VantuTools* VantuTools::Instance() {
  if (VantuTools* live = _Instance.get()) return live;
  engine::Scene* scene = engine::Engine::get().activeScene();
  if (!scene) throw std::runtime_error("VantuTools: no scene to hold the hub");
  VantuTools* hub = scene->findComponent<VantuTools>();
  if (!hub) {
    auto tpl = engine::Engine::get().resources().objectTemplate("VantuTools");
    if (!tpl) throw std::runtime_error("VantuTools: the template 'VantuTools' is missing from the resources");
    engine::SceneObject& o = engine::instantiate(*scene, *tpl);
    hub = o.component<VantuTools>();
    if (!hub) throw std::runtime_error("VantuTools: the template 'VantuTools' carries no VantuTools");
  }
  _Instance = hub;
  hub->object().setName("VantuTools");
  return hub;
}

// These three create the hub if need be, but the part itself is null when the hub's reference to
// it is empty.
VantuSocial* VantuTools::Social() { return Instance()->_Social.get(); }
VantuLocalNotification* VantuTools::LocalNotification() { return Instance()->_LocalNotification.get(); }
VantuRecGamePlay* VantuTools::RecordGameplay() { return Instance()->_RecordGameplay.get(); }

void VantuTools::onCreate() {
  // A second hub destroys its own object and leaves before it can add another scene listener or
  // run the parts' Initialise again.
  if (VantuTools* other = _Instance.get(); other && other != this) {
    scene().destroy(object());
    return;
  }
  _Instance = this;
  object().keepAcrossLoads();
  auto& e = engine::Engine::get();
  const int fps = isMobilePlatform() ? 30 : 60;
  if (auto* p = e.system<engine::Platform>()) {
    p->setTargetFrameRate(fps);
    p->setScreenSleep(false);
  } else {
    e.clock().setTargetFrameRate(fps);
  }
  // The listener tests this Ref, so scene loads after the hub is gone do nothing here.
  engine::Ref<VantuTools> self(this);
  e.scenes().addLoadedListener([self](engine::Scene&) {
    if (VantuTools* hub = self.get()) hub->OnNewSceneLoaded();
  });
  // Set now so that the first onFrame measures from the hub's creation and not from zero.
  lastFrameTime = realNow();
  if (VantuRecGamePlay* rec = _RecordGameplay.get()) rec->Initialise();
  if (VantuSocial* social = _Social.get()) social->Initialise();
}

void VantuTools::onFrame() {
  realDeltaTime = realNow() - lastFrameTime;
  lastFrameTime = realNow();
}

void VantuTools::OnNewSceneLoaded() {
  // Assets no scene holds any more, then the allocator's free pages.
  engine::Engine::get().resources().releaseUnused();
  // This has to follow releaseUnused, so that the memory just freed can go back to the system too.
  malloc_trim(0);
  ++collections;
}

bool VantuTools::isMobilePlatform(VantuPlatformTarget t) {
  switch (t) {
    case VantuPlatformTarget::Android_GooglePlay:
    case VantuPlatformTarget::Android_Amazon:
    case VantuPlatformTarget::Android_BlackBerry:
    case VantuPlatformTarget::Apple_iOS:
    case VantuPlatformTarget::Windows_Store:
      return true;
    default:
      return false;
  }
}

bool VantuTools::isMobilePlatform() { return isMobilePlatform(VantuBuildConfig::BUILD_PLATFORM); }

void VantuTools::PauseGame(bool pause) {
  setAudioPaused(pause);
  engine::GameClock& clock = engine::Engine::get().clock();
  if (pause) {
    // A second pause finds the scale already at zero and keeps the saved one: running at 1.5, then
    // pause, pause, resume gives 1.5 again.
    if (!nearZero(clock.timeScale())) oldTimeScale = clock.timeScale();
    clock.setTimeScale(0.f);
  } else {
    // Resuming with a saved scale of zero would leave the game frozen, so 1 takes its place.
    if (nearZero(oldTimeScale)) oldTimeScale = 1.f;
    clock.setTimeScale(oldTimeScale);
  }
}

// Uses the same switch as PauseGame, so whichever is called last decides whether audio runs.
void VantuTools::MuteAudio(bool mute) { setAudioPaused(mute); }

void VantuTools::LoadScene(const std::string& newScene) {
  // The target's name travels in a static, so it must be set before the loading scene starts.
  VantuLoadingScene::nextSceneName = newScene;
  VantuLoadingScene::showFeaturedGame = false;
  engine::Engine::get().scenes().load("LoadingScene");
}

void VantuButtonCloseInvoke::onFrame() {
  auto* input = engine::Engine::get().system<engine::Input>();
  if (!input || !input->held(engine::Key::Escape)) return;
  // Escape runs the button's own click listeners; an object without a Button ignores the key.
  if (auto* b = object().component<engine::Button>()) b->onClick.fire();
}
