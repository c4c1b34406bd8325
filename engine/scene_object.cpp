/*
 * Keeps a node's effective active state in step with its ancestors and ties components to their
 * node and scene. Switching a node or changing its parent leads to refreshActive, which walks the
 * subtree from the top down and calls enable and disable hooks where a component's state changed.
 * New components go through attach, which registers them with the scene.
 */
#include "engine/scene_object.hpp"

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

// Components go first, while the transform and its links still exist for their destructors.
SceneObject::~SceneObject() {
  components_.clear();
  // Children are owned by the scene's list; only unlink here.
  if (transform_.parent()) transform_.setParent(nullptr, false);
  // Walks a copy, so unlinking a child cannot disturb the loop.
  for (Transform* c : std::vector<Transform*>(transform_.children())) c->setParent(nullptr, false);
}

bool SceneObject::componentGone(const Component& c) { return c.destroyed(); }

std::string SceneObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
  return p;
}

void SceneObject::keepAcrossLoads() {
  // SceneManager::activate checks the flag on root objects only, so marking a child has to mark
  // its root.
  SceneObject& root = transform_.root().object();
  root.keepAcrossLoads_ = true;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive(true);
}

void SceneObject::hierarchyChanged() { refreshActive(true); }

void SceneObject::refreshActive(bool fireHooks) {
  const Transform* p = transform_.parent();
  const bool was = activeInHierarchy_;
  // Reads the parent's cached flag, so a parent must be refreshed before its children.
  activeInHierarchy_ = activeSelf_ && (!p || p->object().activeInHierarchy_);
  if (was && !activeInHierarchy_) scene_->notifyGone(*this);
  if (!was && activeInHierarchy_) scene_->mayStart();
  for (auto& c : components_) {
    const bool live = c->isActiveAndEnabled();
    // While hooks are withheld lastLive_ keeps its old value, so a later call still sees the
    // change and fires the hook.
    if (c->created_ && live != c->lastLive_ && fireHooks && !scene_->building()) {
      c->lastLive_ = live;
      Scene::hookGuarded(*c, live ? &Component::onEnable : &Component::onDisable);
    }
  }
  for (Transform* c : transform_.children()) c->object().refreshActive(fireHooks);
}

size_t SceneObject::rootIndex() const { return scene_->rootIndexOf(*this); }

Component& SceneObject::addComponent(std::unique_ptr<Component> c, std::type_index type) {
  Component& ref = *c;
  attach(std::move(c), type);
  return ref;
}

void SceneObject::attach(std::unique_ptr<Component> c, std::type_index type) {
  c->object_ = this;
  if (!c->type_) c->type_ = Engine::get().registry().find(type);
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->registerComponent(ref);
}

}  // namespace engine
