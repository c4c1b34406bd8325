#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.hpp"
#include "engine/scene_object.hpp"

namespace engine {

// Something a scene carries beside its objects (the physics world, ...).
class SceneService {
 public:
  virtual ~SceneService() = default;
  // After every component's onPhysicsStep: advance by dt, then report.
  virtual void physicsStep(float /*dt*/) {}
  // At the end of the frame, before deferred destructions free anything.
  virtual void beforeDestructions() {}
  // At the end of the frame, after deferred destructions.
  virtual void frameEnd() {}
  // An object is about to be destroyed (or deactivated): drop what refers to it.
  virtual void objectGone(SceneObject& /*o*/) {}
};

class Scene {
 public:
  explicit Scene(std::string name = "Untitled");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  SceneObject& createObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame; the object's subtree goes with it.
  void destroy(SceneObject& o);
  void destroy(Component& c);
  // Immediately (loading, tearing down); not from inside hooks.
  void destroyNow(SceneObject& o);
  // Removes one subtree at once, leaving other pending destructions alone (a
  // failed build). Components whose hooks ran get onDisable/onDestroy first.
  void discard(SceneObject& root);

  // Lookups. Inactive objects are skipped unless asked for.
  SceneObject* findObject(const std::string& name, bool includeInactive = false) const;
  SceneObject* findWithTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  // Lookups by type scan a per-type list, kept until the set of components changes:
  // renderers and widgets ask every frame in a scene of tens of thousands.
  template <class T> T* findComponent(bool includeInactive = false) const {
    for (Component* c : ofType<T>())
      if (live(*c, includeInactive)) return dynamic_cast<T*>(c);
    return nullptr;
  }
  template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : ofType<T>())
      if (live(*c, includeInactive)) out.push_back(dynamic_cast<T*>(c));
    return out;
  }
  std::vector<SceneObject*> rootObjects() const;
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  const std::vector<Component*>& components() const { return components_; }

  // Frame phases, called by the engine in this order (see docs/architecture.md).
  void runStarts();
  void runPhysicsStep(float dt);
  void runFrame();
  void runLateFrame();
  void runGui();
  void flushDestroyed();

  // Calls onCreate (and onEnable where live) for components added since the last
  // call; loaders call it once the whole tree and its fields are in place.
  void finishCreation();
  // While building (loading in slices), new components wait for finishCreation.
  void setBuilding(bool b) { building_ = b; }
  bool building() const { return building_; }

  template <class T> T& service() {
    auto it = services_.find(typeid(T));
    if (it == services_.end())
      it = services_.emplace(typeid(T), std::make_unique<T>(*this)).first;
    return static_cast<T&>(*it->second);
  }
  template <class T> T* findService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Moves an object tree (and its components) from another scene into this one.
  void adopt(Scene& from, SceneObject& root);

  // Internal bookkeeping, used by SceneObject.
  void registerComponent(Component& c);
  void notifyGone(SceneObject& o);
  size_t rootIndexOf(const SceneObject& o) const;
  // Calls a hook; an exception is logged with the object's path and goes no further.
  static void hookGuarded(Component& c, void (Component::*hook)());

 private:
  static bool live(const Component& c, bool includeInactive);
  void markDestroyed(SceneObject& o);
  void callHook(Component& c, void (Component::*hook)());

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;
  // Per-hook lists of the components that may use that hook, rebuilt after the
  // set of components changes.
  enum HookSlot { kFrameSlot, kPhysicsSlot, kLateSlot, kGuiSlot, kSlotCount };
  void runHookPass(HookSlot slot, void (Component::*hook)(), uint8_t skipBit);
  void rebuildHookLists();
  void componentsChanged() {
    hookListsDirty_ = true;
    ++removalCount_;
    ++componentsVersion_;
  }
  std::vector<Component*> hookLists_[kSlotCount];
  template <class T> const std::vector<Component*>& ofType() const {
    if (typeCacheVersion_ != componentsVersion_) {
      typeCache_.clear();
      typeCacheVersion_ = componentsVersion_;
    }
    auto [it, fresh] = typeCache_.try_emplace(std::type_index(typeid(T)));
    if (fresh)
      for (Component* c : components_)
        if (dynamic_cast<T*>(c)) it->second.push_back(c);
    return it->second;
  }
  mutable std::unordered_map<std::type_index, std::vector<Component*>> typeCache_;
  mutable uint64_t typeCacheVersion_ = ~0ull;
  uint64_t componentsVersion_ = 0;
  bool hookListsDirty_ = true;
  uint64_t removalCount_ = 0;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingCreate_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
  bool building_ = false;
  bool tearingDown_ = false;
};

}  // namespace engine
