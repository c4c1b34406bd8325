/*
 * Runs one scene: it owns the objects, tracks their components in scene order, calls their hooks
 * and frees what was destroyed. A component enters through registerComponent, gets onCreate and
 * onEnable there or later in finishCreation, waits in pendingStart_ until runStarts, and then
 * joins the hook lists that runHookPass walks. Destruction has two steps: destroy marks and
 * queues, then flushDestroyed calls onDestroy, takes the pointers out of the lists and frees the
 * memory; discard does both for whole subtrees in one call. The searches in those lists rely on
 * components_ staying sorted by sceneOrder_.
 */
#include "engine/scene.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

uint64_t Scene::freshStamp() {
  // One counter serves all scenes, so a stamp taken in one scene cannot match a stamp from
  // another. The first value given out is 1.
  static uint64_t last = 0;
  return ++last;
}

Scene::~Scene() {
  // From here on notifyGone returns at once, so removals during teardown no longer reach the
  // services.
  tearingDown_ = true;
  // Unloading tells every created component that it goes (onDestroy only: the
  // scene's services are torn down with it, so nothing needs disabling first).
  // components_ still holds those whose deferred destruction was not flushed yet.
  for (Component* c : components_) {
    c->destroyed_ = true;
    if (c->created_) callHook(*c, &Component::onDestroy);
  }
  // The cache holds raw pointers into services_, so it is emptied first; a lookup after this
  // cannot return a freed service.
  serviceCache_ = {};
  services_.clear();
  components_.clear();
  // Children first is not needed: objects unlink themselves on deletion.
  objects_.clear();
}

SceneObject& Scene::createObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  // The reference stays valid as objects_ grows, because the vector moves the owning pointers and
  // not the objects.
  SceneObject& o = *objects_.back();
  if (parent) o.transform().setParent(parent, false);
  return o;
}

void Scene::registerComponent(Component& c) {
  components_.push_back(&c);
  // Numbers only rise and the component is appended, so components_ stays sorted by sceneOrder_.
  // positionsIn depends on that.
  c.sceneOrder_ = nextOrder_++;
  hookListsDirty_ = true;
  componentsStamp_ = freshStamp();
  addToTypeCache(c);
  pendingStart_.push_back(&c);
  startsStale_ = true;
  if (building_) {
    pendingCreate_.push_back(&c);
    return;
  }
  // Set before the hook runs, so a component whose onCreate throws still counts as created and
  // gets its onDestroy later.
  c.created_ = true;
  callHook(c, &Component::onCreate);
  // Tested after onCreate, since that hook may have disabled or destroyed the component.
  if (c.isActiveAndEnabled() && !c.destroyed_) {
    // lastLive_ records that onEnable was given and onDisable is owed. It is set before the call,
    // so a destroy from inside onEnable still delivers onDisable.
    c.lastLive_ = true;
    callHook(c, &Component::onEnable);
  }
}

void Scene::finishCreation() {
  startsStale_ = true;
  std::vector<Component*> batch;
  // Swapped out because hooks may add components while building_ is set; those land in the emptied
  // pendingCreate_ and wait for the next call.
  batch.swap(pendingCreate_);
  for (Component* c : batch) {
    c->created_ = true;
    callHook(*c, &Component::onCreate);
  }
  // A second pass, so that the whole batch has had onCreate before the first onEnable from this
  // loop. The lastLive_ test avoids a second onEnable for a component that went live in between.
  for (Component* c : batch) {
    if (!c->destroyed_ && c->isActiveAndEnabled() && !c->lastLive_) {
      c->lastLive_ = true;
      callHook(*c, &Component::onEnable);
    }
  }
}

void Scene::callHook(Component& c, void (Component::*hook)()) { hookGuarded(c, hook); }

void Scene::hookGuarded(Component& c, void (Component::*hook)()) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    logError(c.object().path(), ": ", c.typeName(), " hook failed: ", e.what());
  } catch (...) {
    logError(c.object().path(), ": ", c.typeName(), " hook failed");
  }
}

// The component's own enabled flag is not looked at: a disabled component on an active object is
// still found.
bool Scene::live(const Component& c, bool includeInactive) {
  if (c.destroyed_ || c.object_->destroyed()) return false;
  return includeInactive || c.object_->activeInHierarchy();
}

void Scene::markDestroyed(SceneObject& o) {
  // An object already marked ends the descent, so its subtree is not walked again.
  if (o.destroyed_) return;
  o.destroyed_ = true;
  for (auto& c : o.components_) c->destroyed_ = true;
  for (Transform* t : o.transform().children()) markDestroyed(t->object());
}

void Scene::destroy(SceneObject& o) {
  if (o.destroyed_) return;
  // Hooks that were live get onDisable before the object vanishes.
  std::vector<Component*> live;
  // An explicit stack walks the subtree. The live components are gathered before any hook runs, as
  // a hook may change the tree.
  std::vector<SceneObject*> stack{&o};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    for (auto& c : x->components_)
      if (c->lastLive_) live.push_back(c.get());
    for (Transform* t : x->transform().children()) stack.push_back(&t->object());
  }
  // Services are told of the root alone, before the subtree is marked destroyed.
  notifyGone(o);
  markDestroyed(o);
  for (Component* c : live) {
    // Cleared before the call, so onDisable cannot be given twice. The objects are already marked
    // here, so a hook that destroys one of them again returns at once.
    c->lastLive_ = false;
    callHook(*c, &Component::onDisable);
  }
  // The root stands for its subtree; flushDestroyed walks the children again when it frees them.
  destroyQueue_.push_back(&o);
}

void Scene::destroy(Component& c) {
  if (c.destroyed_) return;
  // Unlike with a whole object, onDisable runs here while destroyed_ is still false.
  if (c.lastLive_) {
    c.lastLive_ = false;
    callHook(c, &Component::onDisable);
  }
  c.destroyed_ = true;
  componentDestroyQueue_.push_back(&c);
}

void Scene::destroyNow(SceneObject& o) {
  destroy(o);
  // Flushes everything that is pending, not just this object.
  flushDestroyed();
}

void Scene::discard(SceneObject& root) { discard(std::vector<SceneObject*>{&root}); }

void Scene::discard(const std::vector<SceneObject*>& roots) {
  // All at once: the scene's lists are swept once, however many roots there are.
  std::vector<SceneObject*> subtree;
  for (SceneObject* root : roots) {
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* x = stack.back();
      stack.pop_back();
      subtree.push_back(x);
      for (Transform* t : x->transform().children()) stack.push_back(&t->object());
    }
    // A root that was already destroyed had its services notified by destroy, so it is not
    // announced twice.
    if (!root->destroyed_) notifyGone(*root);
  }
  std::unordered_set<const Component*> comps;
  auto& engine = Engine::get();
  for (SceneObject* x : subtree) {
    x->destroyed_ = true;
    for (auto& c : x->components_) {
      comps.insert(c.get());
      if (c->lastLive_) {
        c->lastLive_ = false;
        callHook(*c, &Component::onDisable);
      }
      const bool wasDestroyed = c->destroyed_;
      c->destroyed_ = true;
      if (c->created_ && !wasDestroyed) callHook(*c, &Component::onDestroy);
      // Timers and routines of the component are ended while it still exists.
      engine.timers().cancelAll(*c);
      engine.routines().stopFor(*c);
    }
  }
  auto gone = [&](Component* c) { return comps.count(c) > 0; };
  // Raw pointers leave the lists before objects_ lets go of the owners further down; otherwise a
  // later pass would follow freed memory.
  for (auto* v : {&components_, &pendingStart_, &pendingCreate_, &componentDestroyQueue_})
    v->erase(std::remove_if(v->begin(), v->end(), gone), v->end());
  componentsChanged(gone);
  std::unordered_set<const SceneObject*> dying(subtree.begin(), subtree.end());
  // Roots queued earlier inside these subtrees are taken out, or the next flush would walk freed
  // objects. Other queued objects stay.
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [&](SceneObject* o) { return dying.count(o) > 0; }),
                      destroyQueue_.end());
  for (SceneObject* root : roots)
    if (root->transform().parent()) root->transform().setParent(nullptr, false);
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](auto& p) { return dying.count(p.get()) > 0; }),
                 objects_.end());
}

void Scene::notifyGone(SceneObject& o) {
  if (tearingDown_) return;
  for (auto& [t, s] : services_) s->objectGone(o);
}

namespace {
// Where the components of `dying` stand in `list`; both are in scene order, so
// each is found by a search on the order.
std::vector<size_t> positionsIn(const std::vector<Component*>& list, const std::vector<Component*>& dying) {
  std::vector<size_t> at;
  auto from = list.begin();
  for (Component* d : dying) {
    // Each search resumes at the previous hit. With orders 1, 3, 5, 8 in the list and 3, 4, 8
    // dying, the result is 1 and 3: the search for 4 lands on 5, which is not it, and is skipped.
    // A duplicate in `dying` would be reported twice, so callers remove duplicates first.
    from = std::lower_bound(from, list.end(), d,
                            [](const Component* c, const Component* x) { return c->sceneOrder() < x->sceneOrder(); });
    if (from != list.end() && *from == d) at.push_back(size_t(from - list.begin()));
  }
  return at;
}
// Takes out the entries at `at` (ascending), keeping the order of the rest.
template <class T>
void eraseAt(std::vector<T>& v, const std::vector<size_t>& at) {
  // at[0] is read next, so an empty list of places has to leave here.
  if (at.empty()) return;
  size_t w = at[0];
  // Moves the run after each removed place down to w. For a b c d e with places 1 and 3, c goes to
  // 1 and e to 2, and the resize leaves a c e.
  for (size_t k = 0; k < at.size(); ++k) {
    const size_t end = k + 1 < at.size() ? at[k + 1] : v.size();
    for (size_t r = at[k] + 1; r < end; ++r) v[w++] = std::move(v[r]);
  }
  v.resize(w);
}
template <class T>
bool inSorted(const std::vector<T*>& sorted, const T* p) {
  // std::less orders unrelated pointers consistently, which plain < does not promise. The vector
  // must have been sorted the same way.
  return std::binary_search(sorted.begin(), sorted.end(), p, std::less<const T*>());
}
}  // namespace

void Scene::componentsChangedInOrder(const std::vector<Component*>& dying,
                                     const std::vector<Component*>& byAddress) {
  // The false leaves the per-type lists alone, since the loop below shortens them by position. The
  // hook lists are swept by address.
  componentsChanged([&](Component* c) { return inSorted(byAddress, c); }, false);
  for (auto& [type, l] : typeCache_) {
    // components and typed run in parallel, so the places are worked out once, before either is
    // shortened, and applied to both.
    const std::vector<size_t> at = positionsIn(l.components, dying);
    eraseAt(l.components, at);
    eraseAt(l.typed, at);
  }
}

void Scene::flushDestroyed() {
  // onDisable and onDestroy hooks may destroy more, so rounds go on until both queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    for (auto& [t, s] : services_) s->beforeDestructions();
    std::vector<SceneObject*> roots;
    // Taking the queue by swap leaves it empty for what the hooks of this round destroy.
    roots.swap(destroyQueue_);
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);

    std::vector<SceneObject*> dying;
    std::vector<Component*> dyingComps(comps.begin(), comps.end());
    for (SceneObject* r : roots) {
      std::vector<SceneObject*> stack{r};
      while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        dying.push_back(x);
        for (auto& c : x->components_) dyingComps.push_back(c.get());
        for (Transform* t : x->transform().children()) stack.push_back(&t->object());
      }
    }
    // Sorted by address for inSorted. Duplicates arise when a child was destroyed first and its
    // parent afterwards, as both are queued as roots.
    std::sort(dying.begin(), dying.end(), std::less<SceneObject*>());
    dying.erase(std::unique(dying.begin(), dying.end()), dying.end());
    // In the scene's order, not the queue's, so that runs repeat exactly; found
    // by their order, not by a look at each of the scene's components.
    std::sort(dyingComps.begin(), dyingComps.end(),
              [](const Component* a, const Component* b) { return a->sceneOrder_ < b->sceneOrder_; });
    // A component destroyed on its own whose object was then destroyed too is listed twice.
    // Without this it would get onDestroy twice.
    dyingComps.erase(std::unique(dyingComps.begin(), dyingComps.end()), dyingComps.end());
    auto& engine = Engine::get();
    {
      const std::vector<size_t> at = positionsIn(components_, dyingComps);
      // Pointers are copied out first, because a hook may add to components_ during the loop and
      // make it reallocate.
      std::vector<Component*> listed;
      for (size_t i : at) listed.push_back(components_[i]);
      for (Component* m : listed) {
        if (m->created_) callHook(*m, &Component::onDestroy);
        engine.timers().cancelAll(*m);
        engine.routines().stopFor(*m);
      }
    }
    // The hooks above may have added components: the places are found again.
    eraseAt(components_, positionsIn(components_, dyingComps));
    std::vector<Component*> byAddress = dyingComps;
    std::sort(byAddress.begin(), byAddress.end(), std::less<Component*>());
    componentsChangedInOrder(dyingComps, byAddress);
    auto gone = [&](Component* c) { return inSorted(byAddress, c); };
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone),
                        pendingStart_.end());
    pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(), gone),
                         pendingCreate_.end());
    // Components destroyed on their own.
    for (Component* c : comps) {
      SceneObject& o = c->object();
      // Components of a dying object are freed with that object below.
      if (inSorted(dying, &o)) continue;
      auto& v = o.components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    }
    for (SceneObject* r : roots)
      if (r->transform().parent()) r->transform().setParent(nullptr, false);
    // Owners go last, once the scene's lists have dropped their pointers to the components.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](auto& p) { return inSorted(dying, p.get()); }),
                   objects_.end());
  }
  // Runs once per call, even when nothing was queued, and so after destroyNow as well.
  for (auto& [t, s] : services_) s->frameEnd();
}

SceneObject* Scene::findObject(const std::string& name, bool includeInactive) const {
  // The first match in the scene's list wins when several objects share a name; null means there
  // was none.
  for (auto& o : objects_)
    if (!o->destroyed_ && (includeInactive || o->activeInHierarchy()) && o->name() == name) return o.get();
  return nullptr;
}

SceneObject* Scene::findWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> Scene::rootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
  return out;
}

// Counts the parentless objects that stand before `o`. With root A, its child B and root C in the
// list, C gives 1. For an object that is not in this scene the result is the number of roots.
size_t Scene::rootIndexOf(const SceneObject& o) const {
  size_t i = 0;
  for (auto& x : objects_) {
    if (x.get() == &o) return i;
    if (!x->transform().parent()) ++i;
  }
  return i;
}

void Scene::runStarts() {
  // Walking the waiting components (inactive ones wait for good) costs a frame a
  // pass over them: only when one may have become ready.
  if (!startsStale_) return;
  // Cleared before the hooks run, so that one which adds or enables a component can set it again
  // for the next pass.
  startsStale_ = false;
  const size_t n = pendingStart_.size();
  std::vector<Component*> keep;
  std::vector<Component*> now;
  for (size_t i = 0; i < n; ++i) {
    Component* c = pendingStart_[i];
    // Leaving them out of both lists drops them from pendingStart_ for good.
    if (c->destroyed_ || c->started_) continue;
    if (c->created_ && c->isActiveAndEnabled())
      now.push_back(c);
    else
      keep.push_back(c);
  }
  // Components added while starting wait for the next frame.
  for (size_t i = n; i < pendingStart_.size(); ++i) keep.push_back(pendingStart_[i]);
  pendingStart_.swap(keep);
  for (Component* c : now) {
    // The onStart of an earlier component may have disabled or destroyed this one. It goes back to
    // waiting, and a destroyed one is dropped by a later walk or by the flush.
    if (c->destroyed_ || !c->isActiveAndEnabled()) {
      pendingStart_.push_back(c);
      continue;
    }
    // Set before the call: a component whose onStart throws counts as started and still gets its
    // frame hooks.
    c->started_ = true;
    // The hook lists hold started components only: this one joins them in scene order.
    joining_.push_back(c);
    hookListsDirty_ = true;
    callHook(*c, &Component::onStart);
  }
}

void Scene::rebuildHookLists() {
  // Indexed by HookSlot, so the order here must match that enum.
  static constexpr uint8_t bits[kSlotCount] = {Component::kSkipFrame, Component::kSkipPhysicsStep,
                                               Component::kSkipLateFrame, Component::kSkipGui};
  auto byOrder = [](const Component* a, const Component* b) { return a->sceneOrder_ < b->sceneOrder_; };
  // The full walk finds started components by their flag, including those in joining_, which is
  // why that list is simply emptied.
  if (hookedStale_) {
    hooked_.clear();
    for (Component* c : components_)
      if (c->started_) hooked_.push_back(c);
    joining_.clear();
    hookedStale_ = false;
  } else if (!joining_.empty()) {
    // Components join in the order they started, which can differ from scene order. With 2 and 7
    // hooked and 9 then 4 joining, the sort gives 4, 9 and the merge 2, 4, 7, 9.
    std::sort(joining_.begin(), joining_.end(), byOrder);
    std::vector<Component*> merged;
    merged.reserve(hooked_.size() + joining_.size());
    std::merge(hooked_.begin(), hooked_.end(), joining_.begin(), joining_.end(), std::back_inserter(merged), byOrder);
    hooked_.swap(merged);
    joining_.clear();
  }
  // Thousands wait unstarted on inactive objects (other buses, templates), and
  // thousands more (colliders, waypoints) have no hooks: neither costs the passes.
  hooked_.erase(std::remove_if(hooked_.begin(), hooked_.end(),
                               [](const Component* c) { return (c->skipHooks_ & Component::kSkipAll) == Component::kSkipAll; }),
                hooked_.end());
  // A component enters one list per hook it does not skip: with the frame and GUI bits set it
  // stands in the physics and late lists alone.
  for (auto& l : hookLists_) l.clear();
  for (Component* c : hooked_)
    for (int h = 0; h < kSlotCount; ++h)
      if (!(c->skipHooks_ & bits[h])) hookLists_[h].push_back(c);
  hookListsDirty_ = false;
}

void Scene::runHookPass(HookSlot slot, void (Component::*hook)(), uint8_t skipBit) {
  if (hookListsDirty_) rebuildHookLists();
  std::vector<Component*>& list = hookLists_[slot];
  // A change in this count means pointers in the list may be dead. The pass then ends, and
  // components further down miss this call.
  const uint64_t removalsBefore = removalCount_;
  const size_t n = list.size();  // components added during the pass wait for the next one
  bool prune = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Checked at the moment of the call, as earlier hooks in the pass may have disabled or
    // destroyed this component; destroyed ones stay listed until the flush.
    if (!c->started_ || c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy()) continue;
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      logError(c->object().path(), ": ", c->typeName(), " hook failed: ", e.what());
    } catch (...) {
      logError(c->object().path(), ": ", c->typeName(), " hook failed");
    }
    // Components freed inside the pass (an immediate destruction) invalidate the list.
    if (removalCount_ != removalsBefore) return;
    // The skip bit can turn up while the hook runs. Such components are taken out after the loop,
    // so the indexes stay right during it.
    prune |= (c->skipHooks_ & skipBit) != 0;
  }
  // Lists marked dirty are rebuilt before the next pass, and the rebuild honours the bits itself.
  if (prune && !hookListsDirty_)
    list.erase(std::remove_if(list.begin(), list.end(), [&](Component* c) { return (c->skipHooks_ & skipBit) != 0; }),
               list.end());
}

void Scene::runPhysicsStep(float dt) {
  runHookPass(kPhysicsSlot, &Component::onPhysicsStep, Component::kSkipPhysicsStep);
  for (auto& [t, s] : services_) s->physicsStep(dt);
}
void Scene::runFrame() { runHookPass(kFrameSlot, &Component::onFrame, Component::kSkipFrame); }
void Scene::runLateFrame() { runHookPass(kLateSlot, &Component::onLateFrame, Component::kSkipLateFrame); }
void Scene::runGui() { runHookPass(kGuiSlot, &Component::onGui, Component::kSkipGui); }

void Scene::adopt(Scene& from, SceneObject& root) {
  std::unordered_set<const SceneObject*> moving;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    moving.insert(x);
    for (Transform* t : x->transform().children()) stack.push_back(&t->object());
  }
  for (auto it = from.objects_.begin(); it != from.objects_.end();) {
    if (moving.count(it->get())) {
      (*it)->scene_ = this;
      for (auto& c : (*it)->components_) {
        components_.push_back(c.get());
        // Numbers from the old scene would break the sorting here, so moved components get new
        // ones at the end and keep their order among themselves.
        c->sceneOrder_ = nextOrder_++;
      }
      objects_.push_back(std::move(*it));
      it = from.objects_.erase(it);
    } else {
      ++it;
    }
  }
  auto moved = [&](Component* c) { return moving.count(&c->object()) > 0; };
  // Moved components that have not started must wait in this scene's list, or runStarts would not
  // find them.
  for (Component* c : from.pendingStart_)
    if (moved(c)) pendingStart_.push_back(c);
  startsStale_ = true;
  from.components_.erase(std::remove_if(from.components_.begin(), from.components_.end(), moved),
                         from.components_.end());
  // Both scenes drop their per-type lists and remake the hook lists from components_: the old one
  // must forget the moved components, and the new one must pick up those already started.
  from.componentsChanged();
  componentsChanged();
  from.pendingStart_.erase(std::remove_if(from.pendingStart_.begin(), from.pendingStart_.end(), moved),
                           from.pendingStart_.end());
}

}  // namespace engine
