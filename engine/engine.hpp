#pragma once
// The one engine context: clock, registry, scenes and the platform systems.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/layers.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"
#include "engine/timers.hpp"

namespace engine {

class Scene;
class SceneManager;
class Resources;
class SettingsStore;

// A platform part that takes part in every frame (window and input, widgets,
// rendering, audio). Each is optional; headless runs leave out what needs a device.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void beginFrame(Scene* /*scene*/) {}  // step 1: events, input, pointer
  virtual void render(Scene& /*scene*/) {}      // step 7
  virtual void endFrame() {}                    // after deferred destructions: present
  // A scene built in the background, before it becomes active: work its first
  // frame would do (merging, uploads) done ahead until `deadline`. True when
  // nothing is left.
  virtual bool prepareScene(Scene& /*next*/, std::chrono::steady_clock::time_point /*deadline*/) { return true; }
};

class Engine {
 public:
  static Engine& get();
  // Drops scenes, systems and state; tests call it between cases.
  void reset();

  GameClock& clock() { return clock_; }
  Registry& registry() { return registry_; }
  LayerTable& layers() { return layers_; }
  // Timers and routines of every component, whatever scene it is in.
  TimerQueue& timers() { return timers_; }
  RoutineScheduler& routines() { return routines_; }
  SceneManager& scenes();
  Resources& resources();
  SettingsStore& settings();

  // The scene that frames run on (owned by the scene manager).
  Scene* activeScene();

  // Systems, in the order they were added. Components ask for theirs every
  // frame: the answer is kept until the list of systems changes.
  template <class T> T* system() const {
    thread_local struct {
      uint64_t generation = 0;
      T* found = nullptr;
    } kept;
    if (kept.generation != systemsGeneration_) {
      kept.found = nullptr;
      for (auto& s : systems_)
        if (auto* t = dynamic_cast<T*>(s.get())) {
          kept.found = t;
          break;
        }
      kept.generation = systemsGeneration_;
    }
    return kept.found;
  }
  template <class T> T& addSystem(std::unique_ptr<T> s) {
    T& ref = *s;
    systems_.push_back(std::move(s));
    ++systemsGeneration_;
    return ref;
  }
  void removeSystems() {
    systems_.clear();
    ++systemsGeneration_;
  }

  // One frame of `realDelta` wall seconds, in the documented order.
  void frame(double realDelta);

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  bool headless() const { return headless_; }
  // What the player is told over the game (a failed save), "" when nothing is shown.
  const std::string& notice() const { return notice_; }
  static constexpr double kNoticeSeconds = 8.0;
  void setHeadless(bool h) { headless_ = h; }

 private:
  Engine();
  ~Engine();
  GameClock clock_;
  Registry registry_;
  LayerTable layers_;
  TimerQueue timers_;
  RoutineScheduler routines_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<SettingsStore> settings_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  uint64_t systemsGeneration_ = 1;  // changes with systems_
  bool quit_ = false;
  bool headless_ = true;
  void showNotice();
  std::string notice_;
  double noticeUntil_ = 0.0;
  size_t noticedSaveFailures_ = 0;
};

// Registers the engine's own component types.
void registerEngineComponents(Registry& r);

}  // namespace engine
