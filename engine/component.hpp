#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ref.hpp"
#include "engine/value.hpp"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Collider;
struct TypeInfo;
class Routine;

// Base of every game component. Every hook is optional; see docs/architecture.md
// for the order in which the engine calls them.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  // The per-frame hooks note when a type leaves them as they are, so the scene stops
  // calling them on it (a city holds tens of thousands of components that never use them).
  // An override must not call these base versions.
  virtual void onFrame() { skipHooks_ |= kSkipFrame; }
  virtual void onPhysicsStep() { skipHooks_ |= kSkipPhysicsStep; }
  virtual void onLateFrame() { skipHooks_ |= kSkipLateFrame; }
  virtual void onGui() { skipHooks_ |= kSkipGui; }
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerLeave(Collider&) {}
  virtual void onDestroy() {}

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }

  // Registered type (null for types never registered, such as test doubles).
  const TypeInfo* type() const { return type_; }
  const std::string& typeName() const;

  // Named timers on the scaled game clock. When `action` is empty the named
  // operation of this component's type is called.
  void startTimer(const std::string& name, float delay, std::function<void()> action = {});
  void startRepeatingTimer(const std::string& name, float firstDelay, float period,
                           std::function<void()> action = {});
  void cancelTimers(const std::string& name);  // every pending one of that name
  void cancelAllTimers();
  bool timerPending(const std::string& name) const;

  // Starts a waiting routine; it runs at once up to its first wait and ends with
  // this component.
  void startRoutine(Routine routine);
  void stopRoutines();

  // Calls the named operation of this component's type; false when it has none.
  bool call(const std::string& operation, const Value& arg = {});

  // Its place in its scene's order of components (later joiners are greater).
  uint64_t sceneOrder() const { return sceneOrder_; }

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool created_ = false;
  bool destroyed_ = false;
  bool lastLive_ = false;
  static constexpr uint8_t kSkipFrame = 1, kSkipPhysicsStep = 2, kSkipLateFrame = 4, kSkipGui = 8;
  uint8_t skipHooks_ = 0;  // last reported enabled-and-active state, for onEnable/onDisable
  static constexpr uint8_t kSkipAll = kSkipFrame | kSkipPhysicsStep | kSkipLateFrame | kSkipGui;
  uint64_t sceneOrder_ = 0;  // place in its scene's order of components, for the hook lists
};

// `c` as a T, or null: dynamic_cast with its answer remembered per dynamic type. The
// plain cast compares type names as strings on every miss, and per-frame passes ask
// it of every component they walk.
template <class T> T* componentAs(Component* c) {
  if (!c) return nullptr;
  thread_local std::vector<std::pair<const std::type_info*, bool>> known;
  const std::type_info* type = &typeid(*c);
  bool is = false, found = false;
  for (size_t i = 0; i < known.size(); ++i)
    if (known[i].first == type) {
      is = known[i].second;
      found = true;
      // The types asked about together (a widget's parts) stay near the front.
      if (i > 0) std::swap(known[i], known[i - 1]);
      break;
    }
  if (!found) {
    is = dynamic_cast<T*>(c) != nullptr;
    known.emplace_back(type, is);
  }
  if (!is) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
  else return dynamic_cast<T*>(c);
}

}  // namespace engine
