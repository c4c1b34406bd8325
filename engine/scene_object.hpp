/*
 * Defines the node of the scene tree, which owns its components and embeds the transform linking
 * it to parent and children. Component lookups scan the list in the order of adding and skip
 * destroyed components; the subtree versions recurse through the transform's children. The active
 * flag set on a node is kept apart from the effective one, which is cached and refreshed when the
 * flag or the parent changes.
 */
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/ref.hpp"
#include "engine/transform.hpp"

namespace engine {

class Component;
class Scene;

// A node of the scene: name, tag, layer, active flag, a transform and components.
// Owned by its Scene; destroy through Scene::destroy (deferred to the frame's end).
class SceneObject : public Tracked {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool hasTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  // Path from the root, "A/B/C", for messages.
  std::string path() const;

  bool destroyed() const { return destroyed_; }
  bool keepsAcrossLoads() const { return keepAcrossLoads_; }
  // Marks the object's root to survive scene loads.
  void keepAcrossLoads();

  // Components.
  template <class T, class... A>
  T& addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    // typeid(T) is the static type; attach looks up the registry entry with it if the component
    // has no type yet.
    attach(std::move(c), typeid(T));
    return ref;
  }
  // The caller names the concrete type, since the pointer itself only says Component.
  Component& addComponent(std::unique_ptr<Component> c, std::type_index type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // First match or null; neither the object's active state nor the component's enabled state is
  // checked.
  template <class T> T* component() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get()); t && !componentGone(*c)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> componentsOf() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get()); t && !componentGone(*c)) out.push_back(t);
    return out;
  }
  // This object and its descendants, depth first.
  template <class T> T* componentInChildren(bool includeInactive = false) {
    // An inactive node ends the search for its whole subtree, as its descendants are inactive in
    // the hierarchy too.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = component<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->object().componentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> componentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  // Starts at this object itself, then climbs to the root; inactive ancestors count as well.
  template <class T> T* componentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->object().template component<T>()) return c;
    return nullptr;
  }

  // Internal: called by Transform when the parent changes, by Scene on load.
  void hierarchyChanged();
  size_t rootIndex() const;
  // With fireHooks false the cached flags are updated, but no onEnable or onDisable runs.
  void refreshActive(bool fireHooks);

 private:
  friend class Scene;
  void attach(std::unique_ptr<Component> c, std::type_index type);
  // Defined out of line because Component is only declared here, and the templates above need its
  // destroyed state.
  static bool componentGone(const Component& c);
  template <class T> void collect(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : componentsOf<T>()) out.push_back(t);
    for (Transform* c : transform_.children()) c->object().collect<T>(out, includeInactive);
  }

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  // Cached by refreshActive: if A is switched off, its child B gets false here while B's
  // activeSelf_ stays true, so B returns when A does.
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool keepAcrossLoads_ = false;
  Transform transform_;
  // Held by pointer, so references returned by addComponent stay valid when the vector grows.
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
