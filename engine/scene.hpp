#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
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
  // Removes subtrees at once, leaving other pending destructions alone (a
  // failed build). Components whose hooks ran get onDisable/onDestroy first.
  void discard(SceneObject& root);
  void discard(const std::vector<SceneObject*>& roots);

  // Lookups. Inactive objects are skipped unless asked for.
  SceneObject* findObject(const std::string& name, bool includeInactive = false) const;
  SceneObject* findWithTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  // Lookups by type scan a per-type list kept up to date as components come and
  // go: renderers and widgets ask every frame in a scene of tens of thousands.
  template <class T> T* findComponent(bool includeInactive = false) const {
    const TypedList& l = ofType<T>();
    for (size_t i = 0; i < l.components.size(); ++i)
      if (live(*l.components[i], includeInactive)) return static_cast<T*>(l.typed[i]);
    return nullptr;
  }
  template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
    const TypedList& l = ofType<T>();
    std::vector<T*> out;
    out.reserve(l.components.size());
    for (size_t i = 0; i < l.components.size(); ++i)
      if (live(*l.components[i], includeInactive)) out.push_back(static_cast<T*>(l.typed[i]));
    return out;
  }
  // Changes whenever components join or leave (never the same value in two
  // scenes), so a list of components made from a walk can be kept until it does.
  uint64_t componentsStamp() const { return componentsStamp_; }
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
  void setBuilding(bool b) {
    building_ = b;
    componentsStamp_ = freshStamp();  // hooks wait while building: lists kept from before may be stale
  }
  bool building() const { return building_; }

  template <class T> T& service() {
    if (SceneService* s = cachedService(typeid(T))) return static_cast<T&>(*s);
    auto it = services_.find(typeid(T));
    if (it == services_.end())
      it = services_.emplace(typeid(T), std::make_unique<T>(*this)).first;
    cacheService(typeid(T), it->second.get());
    return static_cast<T&>(*it->second);
  }
  template <class T> T* findService() const {
    if (SceneService* s = cachedService(typeid(T))) return static_cast<T*>(s);
    auto it = services_.find(typeid(T));
    if (it == services_.end()) return nullptr;
    cacheService(typeid(T), it->second.get());
    return static_cast<T*>(it->second.get());
  }

  // Moves an object tree (and its components) from another scene into this one.
  void adopt(Scene& from, SceneObject& root);

  // Internal bookkeeping, used by SceneObject.
  void registerComponent(Component& c);
  void notifyGone(SceneObject& o);
  // Something may have become ready to start (added, created, enabled, activated):
  // until then the starts pass has nothing new to look at.
  void mayStart() { startsStale_ = true; }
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
  // After components left: the hook lists are rebuilt, the per-type lists lose
  // the ones `gone` names (all of them are dropped without a predicate).
  template <class Gone> void componentsChanged(Gone gone, bool typeLists = true) {
    hookListsDirty_ = true;
    componentsStamp_ = freshStamp();
    ++removalCount_;
    for (auto* v : {&hooked_, &joining_}) v->erase(std::remove_if(v->begin(), v->end(), gone), v->end());
    if (!typeLists) return;
    for (auto& [type, l] : typeCache_) {
      size_t k = 0;
      for (size_t i = 0; i < l.components.size(); ++i)
        if (!gone(l.components[i])) {
          l.components[k] = l.components[i];
          l.typed[k++] = l.typed[i];
        }
      l.components.resize(k);
      l.typed.resize(k);
    }
  }
  // The same for `dying`, sorted by scene order (and the same by address): the
  // per-type lists, in scene order too, lose them by a search on the order, not
  // a look at every entry.
  void componentsChangedInOrder(const std::vector<Component*>& dying, const std::vector<Component*>& byAddress);
  void componentsChanged() {
    hookListsDirty_ = true;
    hookedStale_ = true;
    componentsStamp_ = freshStamp();
    ++removalCount_;
    typeCache_.clear();
  }
  std::vector<Component*> hookLists_[kSlotCount];
  // The started components with a hook still to call, in scene order, and those
  // started since the lists were last made: a rebuild walks these, not the
  // tens of thousands of components with no hooks at all.
  std::vector<Component*> hooked_;
  std::vector<Component*> joining_;
  bool hookedStale_ = false;  // made afresh from components_ (components came from another scene)
  uint64_t nextOrder_ = 1;
  // A new component joins the per-type lists already made.
  void addToTypeCache(Component& c) {
    for (auto& [type, l] : typeCache_)
      if (void* t = l.cast(&c)) {
        l.components.push_back(&c);
        l.typed.push_back(t);
      }
  }
  // The components of one type, each with its pointer already cast to that type;
  // kept up to date as components come and go, in the scene's order.
  struct TypedList {
    void* (*cast)(Component*) = nullptr;
    std::vector<Component*> components;
    std::vector<void*> typed;
  };
  template <class T> const TypedList& ofType() const {
    auto [it, fresh] = typeCache_.try_emplace(std::type_index(typeid(T)));
    if (fresh) {
      it->second.cast = [](Component* c) -> void* { return componentAs<T>(c); };
      // The answer per dynamic type, remembered for this walk in a few slots: a
      // city has some eighty types among tens of thousands of components.
      struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
      } slots[32];
      for (Component* c : components_) {
        const std::type_info* type = &typeid(*c);
        Slot& s = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 31];
        if (s.type != type) s = {type, componentAs<T>(c) != nullptr};
        if (!s.is) continue;
        it->second.components.push_back(c);
        if constexpr (std::is_base_of_v<Component, T>) it->second.typed.push_back(static_cast<T*>(c));
        else it->second.typed.push_back(dynamic_cast<T*>(c));
      }
    }
    return it->second;
  }
  mutable std::unordered_map<std::type_index, TypedList> typeCache_;
  bool hookListsDirty_ = true;
  uint64_t removalCount_ = 0;
  static uint64_t freshStamp();
  uint64_t componentsStamp_ = freshStamp();
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingCreate_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
  // The last services asked for, by type: hashing a type's name for every one of
  // the city's colliders as it joins cost more than the joining.
  mutable std::array<std::pair<const std::type_info*, SceneService*>, 4> serviceCache_{};
  mutable size_t serviceCacheNext_ = 0;
  SceneService* cachedService(const std::type_info& t) const {
    for (const auto& [type, s] : serviceCache_)
      if (type == &t) return s;
    return nullptr;
  }
  void cacheService(const std::type_info& t, SceneService* s) const {
    serviceCache_[serviceCacheNext_++ % serviceCache_.size()] = {&t, s};
  }
  bool building_ = false;
  bool startsStale_ = true;
  bool tearingDown_ = false;
};

}  // namespace engine
