/*
 * Keeps a Bullet world in step with the scene's colliders, bodies, wheels and hinges. Registration
 * mostly records an entry and marks the structure dirty, which leaves the building to sync or,
 * ahead of time, to prepare. A step syncs, pushes changed transforms into Bullet, runs the wheels,
 * simulates, pulls body poses back, then compares the trigger pairs with those of the step before
 * and delivers the differences as events. Entries and components point at each other, so removal
 * clears both directions before the entry is freed.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics/world_impl.hpp"
#include "engine/registry.hpp"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

// The user index tells what the user pointer is: a BodyEntry for a body's object, a ColliderEntry
// for a collider that has its own object. In the second case the result is null when the collider
// has no body.
BodyEntry* bodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kOwnerBody) return static_cast<BodyEntry*>(o->getUserPointer());
  if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderEntry*>(o->getUserPointer())->body;
  return nullptr;
}

// Finds the collider behind a contact or ray hit. For a body, the child index picks the part: with
// three parts, 2 gives the third, while -1 or 7 falls back to the first.
ColliderEntry* colliderOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
  if (o->getUserIndex() == kOwnerBody) {
    auto* b = static_cast<BodyEntry*>(o->getUserPointer());
    if (b->parts.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(b->parts.size())) childIndex = 0;
    return b->parts[childIndex];
  }
  return nullptr;
}

}  // namespace physics_detail

namespace {

bool isTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Neither moved by forces nor a trigger: two such colliders touching give no push and no event.
bool inert(const btCollisionObject* o) {
  return o->isStaticOrKinematicObject() && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Broadphase filter: groups, the layer matrix, never a body against itself, and
// never two inert colliders (a walking figure on the ground).
struct PairFilter : btOverlapFilterCallback {
  // Points at the world's own mask array, so a change made by setLayersCollide is seen without a
  // new filter. The array must outlive the filter.
  const std::array<uint32_t, 32>* layers;
  explicit PairFilter(const std::array<uint32_t, 32>* l) : layers(l) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    // The mask keeps the array index and the shift within 0..31, whatever the user index holds; -1
    // would read as 31.
    const int la = oa->getUserIndex2() & 31, lb = ob->getUserIndex2() & 31;
    if (!((*layers)[la] & (1u << lb))) return false;
    if (inert(oa) && inert(ob)) return false;
    // Colliders with their own object still lead to their body's entry, so they do not pair with
    // that body or with one another. Two objects without a body must pass, hence the null test
    // before the comparison.
    BodyEntry* ba = bodyOf(oa);
    return !ba || ba != bodyOf(ob);
  }
};

Mat4 poseMatrix(const Transform& t) { return t.worldMatrix(); }

// The pose carries no scale, so a caller that adds an offset in the object's space must scale the
// offset itself.
btTransform objectPose(const Transform& t) {
  return btTransform(bt(glm::normalize(t.rotation())), bt(t.position()));
}

}  // namespace

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
  // This is a copy: later changes to the engine's layer table do not reach a world that already
  // exists, and setLayersCollide changes this world alone.
  layerMask = Engine::get().layers().collisionMasks();
  filter = std::make_unique<PairFilter>(&layerMask);
  world.getPairCache()->setOverlapFilterCallback(filter.get());
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet then refreshes the boxes of active objects only, which spares the still ones. Code that
  // moves an object must therefore keep it active or update its box.
  world.setForceUpdateAllAabbs(false);
  // A moving proxy's box is stretched ahead by half its size, so a car looks for
  // new neighbours among the city's colliders every few steps instead of every step.
  broadphase.m_prediction = 0.5f;
  // The volumes' world is never stepped and its pairs never read (movers look
  // volumes up by box): adding one need not look for its neighbours.
  volumeBroadphase.m_deferedcollide = true;
}

PhysicsWorld::Impl::~Impl() {
  // Hinges go first, because a Bullet constraint refers to the bodies it joins. The components can
  // outlive this world, so their pointers into it are cleared as well.
  for (auto& e : hinges) {
    unbuildHinge(*e);
    e->hinge->constraint_ = nullptr;
    e->hinge->entry_ = nullptr;
  }
  for (auto& e : colliders) {
    unbuildCollider(*e);
    e->collider->entry_ = nullptr;
  }
  for (auto& b : bodies) {
    unbuildBody(*b);
    b->rb->entry_ = nullptr;
  }
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return gl(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world.setGravity(bt(g));
  // Bullet's own setGravity passes the new value to awake bodies only. This loop also reaches
  // sleeping ones, so they fall the new way once something wakes them.
  for (auto& b : impl_->bodies)
    if (b->body && b->rb->useGravity) b->body->setGravity(bt(g));
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // Both halves are written because PairFilter tests a single bit, that of the second layer in the
  // first one's mask, and Bullet decides which object of a pair comes first.
  auto set = [&](int x, int y) {
    if (collide)
      impl_->layerMask[x] |= 1u << y;
    else
      impl_->layerMask[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Existing pairs were filtered with the old matrix: rebuild them.
  for (auto& e : impl_->colliders) impl_->unbuildCollider(*e);
  impl_->structureDirty = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerMask[a] >> b) & 1u;
}

// ---- registration ----------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
  // A set entry_ means the collider is registered, so a second call changes nothing, for instance
  // after prepare has registered it early.
  if (c.entry_) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = &c;
  // Read before the push_back below, so it is the slot the entry is about to take.
  e->index = impl_->colliders.size();
  e->serial = ++impl_->colliderSerials;
  c.entry_ = e.get();
  impl_->markUnbuilt(*e);
  impl_->colliders.push_back(std::move(e));
  impl_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  // Done first, since the leave events are made from the entry and its collider, and both must
  // still be linked.
  impl_->pairGone(e);
  // A part lives inside its body's shape, so the body has to be rebuilt without it.
  if (e->body && e->role == ColliderRole::part) e->body->dirty = true;
  impl_->unbuildCollider(*e);
  impl_->dropUnbuilt(*e);
  c.entry_ = nullptr;
  Impl::swapRemove(impl_->colliders, e);
  impl_->structureDirty = true;
}

void PhysicsWorld::refreshCollider(Collider& c) {
  if (!c.entry_) return;
  impl_->unbuildCollider(*c.entry_);
  impl_->structureDirty = true;
}

void PhysicsWorld::addBody(RigidBody& r) {
  if (r.entry_) return;
  auto b = std::make_unique<BodyEntry>();
  b->rb = &r;
  b->index = impl_->bodies.size();
  r.entry_ = b.get();
  impl_->bodies.push_back(std::move(b));
  // Colliders below this object may have been built as static ones, or as parts of a body higher
  // up. They are taken apart so that they can join the new, nearer body.
  impl_->unbuildSubtree(r.object());
  impl_->structureDirty = true;
}

void PhysicsWorld::removeBody(RigidBody& r) {
  BodyEntry* b = r.entry_;
  if (!b) return;
  // The leave events are queued while parts and attached still list the body's colliders.
  for (ColliderEntry* p : b->parts) impl_->pairGone(p);
  for (ColliderEntry* p : b->attached) impl_->pairGone(p);
  impl_->unbuildBody(*b);
  // Its solid colliders were parts of its shape: they must not point at the
  // entry about to go (the subtree's unbuild below would reach it through them).
  for (ColliderEntry* e : std::vector<ColliderEntry*>(b->members)) {
    // The loop walks a copy of members, so it stays valid if setBody edits that list.
    Impl::setBody(*e, nullptr);
    e->role = ColliderRole::unbuilt;
    e->shape.reset();
    impl_->markUnbuilt(*e);
  }
  r.entry_ = nullptr;
  Impl::swapRemove(impl_->bodies, b);
  impl_->unbuildSubtree(r.object());
  impl_->structureDirty = true;
}

void PhysicsWorld::addWheel(Wheel& w) {
  impl_->wheels.push_back(&w);
  // The wheel's body is marked dirty so that it is set up again with the new wheel. A body not
  // registered yet has no entry to mark.
  if (auto* r = w.object().componentInParent<RigidBody>())
    if (r->entry_) r->entry_->dirty = true;
  impl_->structureDirty = true;
}

void PhysicsWorld::removeWheel(Wheel& w) {
  auto& v = impl_->wheels;
  v.erase(std::remove(v.begin(), v.end(), &w), v.end());
  for (auto& b : impl_->bodies) {
    auto& s = b->wheels;
    // Slots hold plain pointers to wheels. They are dropped from the bodies at once, since one
    // left behind would dangle when the wheel is destroyed.
    s.erase(std::remove_if(s.begin(), s.end(), [&](const WheelSlot& x) { return x.wheel == &w; }), s.end());
  }
}

void PhysicsWorld::addHinge(Hinge& h) {
  if (h.entry_) return;
  auto e = std::make_unique<HingeEntry>();
  e->hinge = &h;
  e->index = impl_->hinges.size();
  h.entry_ = e.get();
  impl_->hinges.push_back(std::move(e));
  impl_->structureDirty = true;
}

void PhysicsWorld::removeHinge(Hinge& h) {
  auto* e = static_cast<HingeEntry*>(h.entry_);
  if (!e) return;
  // The constraint has to leave the world before swapRemove lets go of the entry.
  impl_->unbuildHinge(*e);
  h.entry_ = nullptr;
  h.constraint_ = nullptr;
  Impl::swapRemove(impl_->hinges, e);
}

// ---- stepping --------------------------------------------------------------

void PhysicsWorld::sync() { impl_->sync(); }

// Registers and builds static colliders before the first step, in slices. False means the deadline
// came first; the next call goes on at prepNext. The list is made once, on the first call, so
// colliders enabled later are not picked up here, and once the list is done further calls return
// true at once.
bool PhysicsWorld::prepare(std::chrono::steady_clock::time_point deadline) {
  Impl& m = *impl_;
  if (!m.prepListed) {
    m.prepListed = true;
    // Looks for RigidBody components rather than entries, because a body may not be registered
    // yet. A collider below one is left out: built as static, it would only be taken apart again
    // by addBody.
    auto bodyAbove = [](const Collider& c) {
      for (const Transform* t = &c.object().transform(); t; t = t->parent())
        if (!t->object().componentsOf<RigidBody>().empty()) return true;
      return false;
    };
    for (Collider* c : m.scene.findComponents<Collider>(true)) {
      if (c->entry_ || !c->isActiveAndEnabled() || bodyAbove(*c)) continue;
      addCollider(*c);
      c->entry_->early = true;
      m.prep.push_back(c->entry_);
    }
    m.earlyEntries = !m.prep.empty();
    // In the shuffled order the first step would use.
    Impl::shuffle(m.prep);
  }
  for (; m.prepNext < m.prep.size(); ++m.prepNext) {
    // The clock is read at items 0, 16, 32 and so on, so a slice can overrun by the builds up to
    // the next of these. A call resumes on such an item, so with colliders left and the deadline
    // already past it builds nothing.
    if ((m.prepNext & 15u) == 0 && std::chrono::steady_clock::now() >= deadline) return false;
    ColliderEntry& e = *m.prep[m.prepNext];
    // A sync between two slices, such as the one in raycast, may have built this entry already.
    if (e.role == ColliderRole::unbuilt) m.buildCollider(e);
  }
  m.prep.clear();
  m.prep.shrink_to_fit();
  return true;
}

void PhysicsWorld::physicsStep(float dt) {
  // Without this, a zero dt would reach the velocity calculation in pushPoses, which divides by
  // it.
  if (dt <= 0.f) return;
  Impl& m = *impl_;
  // The order counts: sync first builds what was added, pushPoses then brings in transforms that
  // game code changed, and the wheels act on those poses. Callbacks come last, because they may
  // alter the scene while the earlier steps walk its lists.
  m.sync();
  m.pushPoses(dt);
  m.updateDetail();
  m.rolledBodies = 0;
  // simulateWheels is the fallback: it runs for a body only when rollWheels returns false.
  for (auto& b : m.bodies)
    if (b->body && !b->wheels.empty() && !m.rollWheels(*b, dt)) m.simulateWheels(*b, dt);
  // Whenever anything comes to rest, Bullet re-sorts a hundredth of the still tree's
  // 18,000 leaves every step for the next hundred steps: a third of a step's cost,
  // for a tree of things that never move. Each is placed well as it joins; it stays.
  m.broadphase.m_fixedleft = 0;
  // With zero as the substep limit, Bullet advances by exactly dt in one step instead of cutting
  // the time into fixed steps and carrying a remainder over.
  m.world.stepSimulation(dt, 0, dt);
  m.pullPoses();
  m.collectPairs();
  m.dispatch();
}

void PhysicsWorld::beforeDestructions() {
  // Delivers waiting events while their receivers still exist, for dispatch skips those whose
  // object or collider is gone. If a dispatch is already running, its loop reaches the new events
  // itself.
  if (!impl_->dispatching) impl_->dispatch();
}

void PhysicsWorld::Impl::pushPoses(float dt) {
  for (auto& b : bodies) {
    if (!b->body) continue;
    RigidBody* r = b->rb;
    const Transform& t = r->object().transform();
    const Mat4& now = poseMatrix(t);
    // An equal pose means nobody moved the object since the last push or pull, so Bullet's state
    // stands and a sleeping body is left asleep.
    if (now == b->lastPose) continue;
    // Bullet places a body by its centre of mass, the scene by its origin. With comLocal (0, 0.5,
    // 0), no rotation and the object at height 2, the body goes to height 2.5. pullPoses applies
    // the opposite offset.
    btTransform com = objectPose(t) * btTransform(btQuaternion::getIdentity(), bt(b->comLocal));
    if (r->isKinematic) {
      btVector3 lin, ang;
      // Reads the old transform from the body, so it must run before the new one is set. A move of
      // 0.1 with a dt of 0.02 gives a speed of 5.
      btTransformUtil::calculateVelocity(b->body->getWorldTransform(), com, dt, lin, ang);
      b->body->setLinearVelocity(lin);
      b->body->setAngularVelocity(ang);
    }
    b->body->setWorldTransform(com);
    b->body->setInterpolationWorldTransform(com);
    b->body->activate(true);
    // Done now rather than left to stepSimulation, so the wheels, which run in between, meet the
    // body's current box.
    world.updateSingleAabb(b->body.get());
    b->lastPose = now;
  }
  if (stillMoved) {
    stillMoved = false;
    lookAgain.clear();
    for (auto& e : colliders)
      if (e->role == ColliderRole::still) lookAtStill(*e);
  } else if (!lookAgain.empty()) {
    std::vector<Ref<SceneObject>> objects;
    // The list is emptied before the walk because lookAtStill hands lookAgain to the transform
    // again, and an addition to the vector being walked would break the loop.
    objects.swap(lookAgain);
    for (const Ref<SceneObject>& r : objects)
      if (SceneObject* o = r.get(); o && &o->scene() == &scene)
        for (Collider* c : o->componentsOf<Collider>())
          if (c->entry_ && c->entry_->role == ColliderRole::still) lookAtStill(*c->entry_);
  }
  if (!movedMoved) return;
  // Lowered before the loop, not after it, so that a move reported meanwhile is kept for the next
  // step.
  movedMoved = false;
  for (ColliderEntry* e : moved) {
    Collider* c = e->collider;
    Transform& t = c->object().transform();
    t.setMoveFlag(&movedMoved);
    const Mat4& now = poseMatrix(t);
    if (now == e->lastPose) continue;
    // The centre is scaled by hand because objectPose has no scale: a center of (0, 1, 0) on an
    // object scaled by 2 lands 2 units along its up axis.
    btTransform pose = objectPose(t) *
                       btTransform(btQuaternion::getIdentity(), bt(c->center * t.lossyScale()));
    e->object->setWorldTransform(pose);
    e->object->setInterpolationWorldTransform(pose);
    e->lastPose = now;
  }
}

void PhysicsWorld::Impl::lookAtStill(ColliderEntry& e) {
  Transform& t = e.collider->object().transform();
  t.setMoveList(&lookAgain);  // armed again by the pose read just below
  if (poseMatrix(t) == e.lastPose) return;
  // First move: from now on it follows its transform as a kinematic object,
  // re-entered so that its pairs with other still colliders appear.
  (e.inVolumes ? volumes : world).removeCollisionObject(e.object.get());
  ++(e.inVolumes ? volumeStamp : groundStamp);
  // A volume leaves its separate world for good here, as the object is added to the main world
  // below.
  e.inVolumes = false;
  e.object->setCollisionFlags((e.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
  // Keeps the object active, so that Bullet goes on refreshing its box as it follows the
  // transform.
  e.object->setActivationState(DISABLE_DEACTIVATION);
  e.role = ColliderRole::moved;
  e.sharesObject = false;
  // Colliders on one object share its transform. If there is another, the move list stays armed so
  // that a sibling that is still gets looked at too.
  for (const auto& other : e.collider->object().components())
    if (other.get() != e.collider && dynamic_cast<const Collider*>(other.get())) e.sharesObject = true;
  if (!e.sharesObject) t.setMoveList(nullptr);  // the moved ones go by their own flag
  moved.push_back(&e);
  world.addCollisionObject(e.object.get(), kGroupMoving, kGroupStill | kGroupMoving);
  // Raised by hand so that pushPoses, which calls this before its loop over moved, goes on to
  // place the object in the same step. lastPose still holds the old pose, so that loop does not
  // skip it.
  movedMoved = true;
}

void PhysicsWorld::Impl::pullPoses() {
  for (auto& b : bodies) {
    if (!b->body) continue;
    RigidBody* r = b->rb;
    const btTransform& com = b->body->getWorldTransform();
    // A kinematic body is led by its transform and a sleeping one has not moved, so neither is
    // written back.
    if (!r->isKinematic && b->body->isActive()) {
      btTransform origin = com * btTransform(btQuaternion::getIdentity(), bt(-b->comLocal));
      Transform& t = r->object().transform();
      t.setPositionAndRotation(gl(origin.getOrigin()), gl(origin.getRotation()));
      // Read back from the transform instead of taken from Bullet's values: rounding on the way
      // could make them differ slightly, and pushPoses would then see a move that never happened.
      b->lastPose = poseMatrix(t);
    }
    // Attached colliders are separate objects, placed by their offset from the body's centre of
    // mass. This runs for kinematic and sleeping bodies too.
    for (ColliderEntry* a : b->attached) {
      btTransform pose = com * a->offset;
      a->object->setWorldTransform(pose);
      a->object->setInterpolationWorldTransform(pose);
    }
  }
}

std::vector<std::pair<Collider*, Collider*>> PhysicsWorld::touchingColliders() const {
  std::vector<std::pair<Collider*, Collider*>> out;
  auto& d = impl_->dispatcher;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    if (isTriggerObject(m->getBody0()) || isTriggerObject(m->getBody1())) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      // Bullet keeps contact points for shapes that are merely close; a positive distance is a
      // gap, zero or less a touch.
      if (p.getDistance() > 0.f) continue;
      ColliderEntry* a = colliderOf(m->getBody0(), p.m_index0);
      ColliderEntry* b = colliderOf(m->getBody1(), p.m_index1);
      if (a && b && a != b) out.emplace_back(a->collider, b->collider);
    }
  }
  // Sorting brings repeats together for unique, as two colliders often touch at several points.
  // The order is by address and means nothing.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---- trigger pairs -----------------------------------------------------------

void PhysicsWorld::Impl::collectPairs() {
  std::vector<PairKey> now;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!isTriggerObject(o0) && !isTriggerObject(o1)) continue;
    const int k = m->getNumContacts();
    int hit = -1;
    for (int j = 0; j < k && hit < 0; ++j)
      if (m->getContactPoint(j).getDistance() <= 0.f) hit = j;
    if (hit < 0) continue;
    // The first touching point names the colliders, so one manifold yields one pair of them
    // however many points touch.
    const btManifoldPoint& p = m->getContactPoint(hit);
    ColliderEntry* e0 = colliderOf(o0, p.m_index0);
    ColliderEntry* e1 = colliderOf(o1, p.m_index1);
    if (!e0 || !e1 || e0 == e1) continue;
    // The trigger comes first in a key. Two triggers that touch give two keys, one for each
    // direction.
    if (e0->collider->isTrigger) now.emplace_back(e0, e1);
    if (e1->collider->isTrigger) now.emplace_back(e1, e0);
  }
  collectVolumePairs(now);
  // The set differences below need both lists sorted by pairBefore, and unique finds only
  // neighbouring repeats.
  std::sort(now.begin(), now.end(), pairBefore);
  now.erase(std::unique(now.begin(), now.end()), now.end());
  // If the last step had pairs A and B and this one has B and C, then C is entered, A is left and
  // B causes no event.
  std::vector<PairKey> entered, left;
  std::set_difference(now.begin(), now.end(), pairs.begin(), pairs.end(), std::back_inserter(entered), pairBefore);
  std::set_difference(pairs.begin(), pairs.end(), now.begin(), now.end(), std::back_inserter(left), pairBefore);
  pairs.swap(now);
  for (auto& k : left) queue(false, k);
  for (auto& k : entered) queue(true, k);
}

void PhysicsWorld::Impl::queue(bool enter, const PairKey& k) {
  Collider* trig = k.first->collider;
  Collider* other = k.second->collider;
  // Events hold Refs, not pointers, because the objects may be destroyed before dispatch gets to
  // them.
  events.push_back({enter, Ref<SceneObject>(&trig->object()), Ref<Collider>(other)});
  // A solid body's own object hears about the volumes it crosses too; a
  // trigger-trigger pair is reported once to each side by its own key.
  if (!other->isTrigger && &other->object() != &trig->object())
    events.push_back({enter, Ref<SceneObject>(&other->object()), Ref<Collider>(trig)});
}

// Ends the pairs of a collider that is going away. Since they leave the list here, the next
// collectPairs does not report them as left again. The others keep their order, which preserves
// the sorting that collectPairs relies on.
void PhysicsWorld::Impl::pairGone(ColliderEntry* e) {
  std::vector<PairKey> keep;
  keep.reserve(pairs.size());
  for (auto& k : pairs) {
    if (k.first == e || k.second == e)
      queue(false, k);
    else
      keep.push_back(k);
  }
  pairs.swap(keep);
}

void PhysicsWorld::Impl::dispatch() {
  if (dispatching) return;
  dispatching = true;
  // Callbacks may add events (a destroyed object's leaves): they run in this pass.
  for (dispatchPos = 0; dispatchPos < events.size(); ++dispatchPos) {
    // A copy, because a callback that queues events can make the vector move its storage.
    TriggerEvent ev = events[dispatchPos];
    SceneObject* o = ev.receiver.get();
    Collider* other = ev.other.get();
    if (!o || !other || o->destroyed() || !o->activeInHierarchy()) continue;
    const auto& comps = o->components();
    // Goes by index and reads the size anew, so a callback may add components to this object
    // without breaking the loop.
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->destroyed() || !c->isActiveAndEnabled()) continue;
      // Caught per component, so one failing callback does not keep the others from hearing the
      // event, and dispatching is still reset at the end.
      try {
        if (ev.enter)
          c->onTriggerEnter(*other);
        else
          c->onTriggerLeave(*other);
      } catch (const std::exception& ex) {
        logError(o->path(), ": ", c->typeName(), " trigger callback failed: ", ex.what());
      } catch (...) {
        logError(o->path(), ": ", c->typeName(), " trigger callback failed");
      }
      // The callback may have destroyed the other collider; the next component would get a
      // dangling reference.
      if (!ev.other) break;
    }
  }
  events.clear();
  dispatching = false;
}

// ---- queries ---------------------------------------------------------------

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b, uint32_t mask, bool triggers, const BodyEntry* skip)
      : ClosestRayResultCallback(a, b), layers(mask), hitTriggers(triggers), skip(skip) {}
  uint32_t layers;
  bool hitTriggers;
  const BodyEntry* skip;
  int childIndex = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!hitTriggers && isTriggerObject(o)) return false;
    // Compares the owning entries, so the skipped body's separately attached colliders are passed
    // over as well.
    if (skip && bodyOf(o) == skip) return false;
    return (layers >> (o->getUserIndex2() & 31)) & 1u;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // Bullet reports a compound's child number in the triangle field, so for a body this is the
    // part that was hit. Only hits nearer than the best so far arrive here, so the last one stored
    // belongs to the closest hit.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
                           uint32_t layerMask, bool hitTriggers, const RigidBody* ignore) {
  // Brings in colliders and bodies registered since the last step, so that the ray can meet them.
  impl_->sync();
  const float len = glm::length(direction);
  if (len <= 0.f || maxDistance <= 0.f) return false;
  const Vec3 d = direction / len;
  const btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
  RayCallback cb(from, to, layerMask, hitTriggers, ignore ? ignore->entry_ : nullptr);
  impl_->world.rayTest(from, to, cb);
  if (hitTriggers) {
    RayCallback vb(from, to, layerMask, true, nullptr);
    impl_->volumes.rayTest(from, to, vb);
    // Both fractions run along the same segment and compare directly. On a tie the hit in the main
    // world stays.
    if (vb.hasHit() && (!cb.hasHit() || vb.m_closestHitFraction < cb.m_closestHitFraction)) cb = vb;
  }
  if (!cb.hasHit()) return false;
  hit.point = gl(cb.m_hitPointWorld);
  hit.normal = gl(cb.m_hitNormalWorld.normalized());
  // The direction was normalised, so the fraction scales the distance: 0.25 of a maxDistance of 40
  // is 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  ColliderEntry* e = colliderOf(cb.m_collisionObject, cb.childIndex);
  // Concave shapes report a triangle index, not a child index.
  if (cb.m_collisionObject->getUserIndex() == kOwnerCollider) e = colliderOf(cb.m_collisionObject, -1);
  hit.collider = e ? e->collider : nullptr;
  BodyEntry* b = bodyOf(cb.m_collisionObject);
  hit.body = b ? b->rb : nullptr;
  return true;
}

PhysicsStats PhysicsWorld::stats() const {
  PhysicsStats s;
  for (auto& b : impl_->bodies) {
    // Bodies not built yet are left out, whereas the loop below counts colliders whether built or
    // not.
    if (!b->body) continue;
    ++s.bodies;
    if (b->body->isActive()) ++s.awakeBodies;
    s.wheels += static_cast<int>(b->wheels.size());
  }
  for (auto& e : impl_->colliders) {
    ++s.colliders;
    if (e->collider->isTrigger) ++s.triggers;
  }
  // These are trigger pairs by direction, so two triggers that overlap count twice.
  s.overlappingPairs = static_cast<int>(impl_->pairs.size());
  s.reducedBodies = impl_->reducedBodies;
  s.rolledBodies = impl_->rolledBodies;
  s.movedColliders = static_cast<int>(impl_->moved.size());
  return s;
}

const WheelDetail& PhysicsWorld::wheelDetail() const { return impl_->detail; }
void PhysicsWorld::setWheelDetail(const WheelDetail& d) { impl_->detail = d; }

}  // namespace engine
