// Building and tearing down the Bullet objects behind colliders, bodies and hinges.
#include <algorithm>

#include "engine/log.hpp"
#include "engine/physics/world_impl.hpp"
#include "engine/scene_object.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// Walks from the collider's own object up to the root and returns the nearest RigidBody that has
// an entry. Bodies without one are stepped over, so a farther ancestor can be the owner. Null
// means the collider belongs to no body.
RigidBody* ownerBody(Collider& c) {
  for (Transform* t = &c.object().transform(); t; t = t->parent())
    for (RigidBody* r : t->object().componentsOf<RigidBody>())
      if (r->entry_) return r;
  return nullptr;
}

btTransform objectPose(const Transform& t) {
  return btTransform(bt(glm::normalize(t.rotation())), bt(t.position()));
}

// Bullet keeps a body's pose at its centre of mass, so this differs from the object's pose by
// comLocal.
btTransform comPose(const BodyEntry& b) { return b.body->getWorldTransform(); }

void setMaterial(btCollisionObject& o, const Collider& c) {
  o.setFriction(c.friction);
  o.setRestitution(c.bounciness);
}

}  // namespace

// A scene's colliders come in the order they were laid out, one street after
// another; inserted so, the broadphase trees grow deep and lopsided, and the
// volume world, never stepped, is never rebalanced. A fixed shuffle keeps the
// trees shallow and runs repeatable.
void PhysicsWorld::Impl::shuffle(std::vector<ColliderEntry*>& v) {
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  for (size_t i = v.size(); i > 1; --i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(v[i - 1], v[static_cast<size_t>(seed >> 33) % i]);
  }
}

// Colliders registered ahead of their onEnable: one that is not live now never
// got its onEnable (a hook switched it off first), so no onDisable will remove it.
void PhysicsWorld::Impl::dropEarlyNotLive() {
  earlyEntries = false;
  for (size_t i = colliders.size(); i-- > 0;) {
    ColliderEntry* e = colliders[i].get();
    if (!e->early) continue;
    e->early = false;
    if (e->collider->isActiveAndEnabled()) {
      // Put in place by a hook after it was built: built again where it stands,
      // still, rather than taken for one that moves (and kept moving) from now on.
      if (e->role == ColliderRole::still && e->collider->object().transform().worldMatrix() != e->lastPose)
        unbuildCollider(*e);
      continue;
    }
    pairGone(e);
    unbuildCollider(*e);
    dropUnbuilt(*e);
    e->collider->entry_ = nullptr;
    swapRemove(colliders, e);
    structureDirty = true;
  }
}

void PhysicsWorld::Impl::sync() {
  if (earlyEntries) dropEarlyNotLive();
  if (!structureDirty) return;
  structureDirty = false;
  everBuilt = true;
  // The ones that may wait, in the world's order, as a pass over them all would meet them.
  std::vector<ColliderEntry*> waiting;
  waiting.swap(unbuiltList);
  for (ColliderEntry* e : waiting) e->unbuiltSlot = SIZE_MAX;
  std::sort(waiting.begin(), waiting.end(), [](const ColliderEntry* a, const ColliderEntry* b) { return a->index < b->index; });
  // Solid colliders below a body become parts of its shape.
  for (ColliderEntry* e : waiting) {
    if (e->role != ColliderRole::unbuilt || e->collider->isTrigger) continue;
    if (RigidBody* r = ownerBody(*e->collider)) {
      e->role = ColliderRole::part;
      setBody(*e, r->entry_);
      e->body->dirty = true;
    }
  }
  for (auto& b : bodies)
    if (b->dirty || !b->body) buildBody(*b);
  std::vector<ColliderEntry*> unbuilt;
  for (ColliderEntry* e : waiting)
    if (e->role == ColliderRole::unbuilt) unbuilt.push_back(e);
  shuffle(unbuilt);
  for (ColliderEntry* e : unbuilt) buildCollider(*e);
  for (ColliderEntry* e : unbuilt)
    if (e->role == ColliderRole::unbuilt) markUnbuilt(*e);  // waits for its body
  for (auto& h : hinges)
    if (!h->constraint) buildHinge(*h);
}

void PhysicsWorld::Impl::buildBody(BodyEntry& b) {
  everBuilt = true;
  if (b.body) unbuildBody(b);
  RigidBody& r = *b.rb;
  Transform& t = r.object().transform();
  b.comLocal = r.centerOfMassSet() ? r.centerOfMass() : Vec3(0.f);
  const Quat rot = glm::normalize(t.rotation());
  const Quat inv = glm::inverse(rot);
  const Vec3 pos = t.position();

  b.compound = std::make_unique<btCompoundShape>(true);
  b.parts.clear();
  float friction = 0.f, bounce = 0.f;
  for (auto& e : colliders) {
    if (e->body != &b || e->role != ColliderRole::part) continue;
    Collider& c = *e->collider;
    if (c.concave()) {
      logWarning(c.object().path(), ": a mesh or plane collider cannot move with a body; ignored");
      continue;
    }
    const Transform& ct = c.object().transform();
    const Vec3 scale = ct.lossyScale();
    e->shape.reset(c.makeShape(scale));
    const Vec3 worldCenter = ct.position() + ct.rotation() * (c.center * scale);
    const btTransform child(bt(glm::normalize(inv * ct.rotation())), bt(inv * (worldCenter - pos) - b.comLocal));
    b.compound->addChildShape(child, e->shape.get());
    b.parts.push_back(e.get());
    friction += c.friction;
    bounce += c.bounciness;
  }
  const float mass = r.isKinematic ? 0.f : std::max(r.mass, 0.001f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0.f) {
    if (b.parts.empty())
      inertia = btVector3(1, 1, 1) * (mass / 6.f);
    else
      b.compound->calculateLocalInertia(mass, inertia);
  }
  b.mass = mass;
  b.inertia = inertia;
  b.rolled = false;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
  info.m_linearDamping = std::clamp(r.drag, 0.f, 1.f);
  info.m_angularDamping = std::clamp(r.angularDrag, 0.f, 1.f);
  if (!b.parts.empty()) {
    info.m_friction = friction / b.parts.size();
    info.m_restitution = bounce / b.parts.size();
  }
  info.m_startWorldTransform = objectPose(t) * btTransform(btQuaternion::getIdentity(), bt(b.comLocal));
  b.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *b.body;
  body.setUserPointer(&b);
  body.setUserIndex(kOwnerBody);
  body.setUserIndex2(r.object().layer() & 31);
  if (r.isKinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
  } else if (!r.canSleep) {
    body.setActivationState(DISABLE_DEACTIVATION);
  }
  // Bullet's default thresholds put slowly rolling vehicles to sleep.
  body.setSleepingThresholds(0.12f, 0.1f);
  if (!r.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  world.addRigidBody(&body, kGroupMoving, kGroupStill | kGroupMoving);
  if (!r.useGravity) body.setGravity(btVector3(0, 0, 0));
  if (b.hasSaved) {
    body.setLinearVelocity(b.savedVelocity);
    body.setAngularVelocity(b.savedAngularVelocity);
  } else if (!r.isKinematic) {
    body.setLinearVelocity(bt(r.pendingVelocity_));
    body.setAngularVelocity(bt(r.pendingAngularVelocity_));
  }
  // Wheels below this body (and not below a nested one).
  b.wheels.clear();
  for (Wheel* w : wheels) {
    if (!w->isActiveAndEnabled()) continue;
    RigidBody* owner = nullptr;
    for (Transform* x = &w->object().transform(); x && !owner; x = x->parent())
      for (RigidBody* rb : x->object().componentsOf<RigidBody>())
        if (rb->entry_) owner = rb;
    if (owner != &r) continue;
    const Transform& wt = w->object().transform();
    WheelSlot s;
    s.wheel = w;
    s.mount = bt(inv * (wt.position() - pos) - b.comLocal);
    s.basis = btMatrix3x3(bt(glm::normalize(inv * wt.rotation())));
    b.wheels.push_back(s);
  }
  b.lastPose = t.worldMatrix();
  b.dirty = false;
}

// Hinges and attached triggers go first, as they refer to this body. Parts keep their role and
// body pointer, so the next buildBody finds them again.
void PhysicsWorld::Impl::unbuildBody(BodyEntry& b) {
  if (!b.body) return;
  for (auto& h : hinges)
    if (h->a == &b || h->b == &b) unbuildHinge(*h);
  // A copy, because unbuildCollider erases from b.attached while the loop runs.
  std::vector<ColliderEntry*> riders = b.attached;
  for (ColliderEntry* a : riders) unbuildCollider(*a);
  b.savedVelocity = b.body->getLinearVelocity();
  b.savedAngularVelocity = b.body->getAngularVelocity();
  b.hasSaved = true;
  world.removeRigidBody(b.body.get());
  b.body.reset();
  b.compound.reset();
  b.parts.clear();
  b.wheels.clear();
  b.dirty = true;
  structureDirty = true;
}

void PhysicsWorld::Impl::buildCollider(ColliderEntry& e) {
  everBuilt = true;
  Collider& c = *e.collider;
  const Transform& ct = c.object().transform();
  const Vec3 scale = ct.lossyScale();
  RigidBody* r = ownerBody(c);
  BodyEntry* body = r ? r->entry_ : nullptr;
  if (body && !body->body) return;  // waits for its body
  if (body && c.concave()) {
    logWarning(c.object().path(), ": a mesh or plane collider cannot move with a body; ignored");
    return;
  }
  e.shape.reset(c.makeShape(scale));
  e.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *e.object;
  o.setCollisionShape(e.shape.get());
  o.setUserPointer(&e);
  o.setUserIndex(kOwnerCollider);
  setMaterial(o, c);
  const btTransform pose = objectPose(ct) * btTransform(btQuaternion::getIdentity(), bt(c.center * scale));
  o.setWorldTransform(pose);
  int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (body) {
    // With an entry of its own, it goes by its own layer; a part of the body's compound
    // can only go by the body's.
    o.setUserIndex2(c.object().layer() & 31);
    setBody(e, body);
    e.role = ColliderRole::attached;
    e.offset = comPose(*body).inverse() * pose;
    o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    o.setActivationState(DISABLE_DEACTIVATION);
    body->attached.push_back(&e);
    world.addCollisionObject(&o, kGroupMoving, kGroupStill | kGroupMoving);
  } else {
    o.setUserIndex2(c.object().layer() & 31);
    setBody(e, nullptr);
    e.role = ColliderRole::still;
    o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    e.inVolumes = c.isTrigger;
    if (e.inVolumes)
      volumes.addCollisionObject(&o, kGroupStill, kGroupMoving);
    else
      world.addCollisionObject(&o, kGroupStill, kGroupMoving);
    o.setActivationState(ISLAND_SLEEPING);
    c.object().transform().setMoveList(&lookAgain);
    e.lastPose = ct.worldMatrix();
    ++(e.inVolumes ? volumeStamp : groundStamp);
  }
}

void PhysicsWorld::Impl::unbuildCollider(ColliderEntry& e) {
  switch (e.role) {
    case ColliderRole::unbuilt:
      break;
    case ColliderRole::part:
      // The body's compound points at this shape: rebuild the body without it.
      if (e.body) unbuildBody(*e.body);
      break;
    case ColliderRole::attached:
      if (e.body) {
        auto& v = e.body->attached;
        v.erase(std::remove(v.begin(), v.end(), &e), v.end());
      }
      [[fallthrough]];
    case ColliderRole::still:
    case ColliderRole::moved: {
      if (e.role == ColliderRole::moved) moved.erase(std::remove(moved.begin(), moved.end(), &e), moved.end());
      Transform& t = e.collider->object().transform();
      // Another collider on this object may share the flag or the list: the next
      // step looks at the object's still colliders again, and at every moved one.
      if (t.moveFlag() == &movedMoved) t.setMoveFlag(nullptr);
      if (t.moveList() == &lookAgain) t.setMoveList(nullptr);
      lookAgain.emplace_back(&e.collider->object());
      movedMoved = true;
      if (e.object) (e.inVolumes ? volumes : world).removeCollisionObject(e.object.get());
      // A moved collider was never anyone's remembered ground (a walking figure boarding).
      if (e.inVolumes)
        ++volumeStamp;
      else if (e.role == ColliderRole::still)
        ++groundStamp;
      break;
    }
  }
  e.inVolumes = false;
  e.object.reset();
  e.shape.reset();
  setBody(e, nullptr);
  e.role = ColliderRole::unbuilt;
  markUnbuilt(e);
  structureDirty = true;
}

void PhysicsWorld::Impl::unbuildSubtree(SceneObject& root) {
  structureDirty = true;
  // Nothing built yet (a scene still loading, each of its bodies added in
  // turn): no collider to take apart, every body waits for its first build.
  if (!everBuilt) return;
  const Transform& rt = root.transform();
  for (auto& e : colliders) {
    const Transform& t = e->collider->object().transform();
    if (&t == &rt || t.isChildOf(rt)) unbuildCollider(*e);
  }
  for (auto& b : bodies) {
    const Transform& t = b->rb->object().transform();
    if (&t == &rt || t.isChildOf(rt)) b->dirty = true;
  }
  structureDirty = true;
}

void PhysicsWorld::Impl::buildHinge(HingeEntry& h) {
  Hinge& hg = *h.hinge;
  RigidBody* ra = hg.object().component<RigidBody>();
  RigidBody* rb = hg.connectedBody.get();
  // Returning here leaves the constraint null, so the next sync that does its pass tries again.
  if (!ra || !rb || ra == rb || !ra->entry_ || !rb->entry_ || !ra->entry_->body || !rb->entry_->body) return;
  h.a = ra->entry_;
  h.b = rb->entry_;
  const btTransform comA(btQuaternion::getIdentity(), bt(h.a->comLocal));
  const btTransform comB(btQuaternion::getIdentity(), bt(h.b->comLocal));
  if (!h.framesKnown) {
    btVector3 axis = bt(hg.axis);
    if (axis.length2() < 1e-8f) axis = btVector3(0, 1, 0);
    axis.normalize();
    btVector3 x, y;
    btPlaneSpace1(axis, x, y);
    h.objectFrameA.setOrigin(bt(hg.anchor));
    // The columns are x, y and the hinge axis, because btHingeConstraint turns about the Z axis of
    // its frame.
    h.objectFrameA.getBasis().setValue(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
    const btTransform originA = comPose(*h.a) * comA.inverse();
    const btTransform originB = comPose(*h.b) * comB.inverse();
    // Where A's frame stands now, seen from B: with A at (0, 0, 0) and B at (2, 0, 0), both
    // unrotated, an anchor of (1, 0, 0) lands at (-1, 0, 0).
    h.objectFrameB = originB.inverse() * originA * h.objectFrameA;
    h.framesKnown = true;
  }
  // The stored frames are relative to the objects, whereas Bullet wants them relative to the
  // centres of mass, which may have changed since.
  const btTransform frameA = comA.inverse() * h.objectFrameA;
  const btTransform frameB = comB.inverse() * h.objectFrameB;
  h.constraint = std::make_unique<btHingeConstraint>(*h.a->body, *h.b->body, frameA, frameB);
  if (hg.useLimits)
    h.constraint->setLimit(glm::radians(hg.minAngle), glm::radians(hg.maxAngle));
  world.addConstraint(h.constraint.get(), true);
  hg.constraint_ = h.constraint.get();
}

// The constraint leaves the world before it is destroyed, and the component's raw pointer is
// cleared so that it cannot dangle.
void PhysicsWorld::Impl::unbuildHinge(HingeEntry& h) {
  if (h.constraint) world.removeConstraint(h.constraint.get());
  h.constraint.reset();
  h.hinge->constraint_ = nullptr;
  h.a = h.b = nullptr;
  structureDirty = true;
}

}  // namespace engine
