// Bullet's per-step passes over every object, limited to the objects that take
// part; each keeps the order and the result of the pass it replaces.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/world_impl.hpp"

namespace engine::physics_detail {

namespace {
bool quiet(const btCollisionObject* o) {
  return o->isStaticObject() && !btRigidBody::upcast(o) && o->getActivationState() == ISLAND_SLEEPING;
}
}  // namespace

void SteppedWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  added_.push_back(o);
  dirty_ = true;
}

void SteppedWorld::removeCollisionObject(btCollisionObject* o) {
  btDiscreteDynamicsWorld::removeCollisionObject(o);
  lively_.remove(o);
  added_.remove(o);
  dirty_ = true;
}

void SteppedWorld::removeRigidBody(btRigidBody* b) {
  btDiscreteDynamicsWorld::removeRigidBody(b);  // not through removeCollisionObject
  lively_.remove(b);
  added_.remove(b);
  dirty_ = true;
}

// Only at a step's start: still colliders are put to sleep right after they are
// added. Only those added since are looked at, beside the lively ones: the city's
// thousands of quiet colliders stay as they were set when they came.
void SteppedWorld::refresh() {
  if (!dirty_) return;
  dirty_ = false;
  btAlignedObjectArray<btCollisionObject*> candidates = lively_;
  for (int i = 0; i < added_.size(); ++i) candidates.push_back(added_[i]);
  added_.resize(0);
  lively_.resize(0);
  for (int i = 0; i < candidates.size(); ++i) {
    btCollisionObject* o = candidates[i];
    if (!quiet(o)) {
      lively_.push_back(o);
      continue;
    }
    // Where the island passes leave a static object every step.
    o->setIslandTag(-1);
    o->setCompanionId(-2);
    o->setHitFraction(btScalar(1));
  }
  // In the world's order, as a pass over all of them would find them.
  lively_.quickSort([](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
}

void SteppedWorld::saveKinematicState(btScalar dt) {
  refresh();
  for (int i = 0; i < lively_.size(); ++i) {
    btRigidBody* b = btRigidBody::upcast(lively_[i]);
    if (!b || b->getActivationState() == ISLAND_SLEEPING || !b->isKinematicObject()) continue;
    // A rolled body's velocity is set with its pose, not read from the pose change.
    const BodyEntry* entry = bodyOf(b);
    if (!entry || !entry->rolled) b->saveKinematicState(dt);
  }
}

void SteppedWorld::updateAabbs() {
  if (getForceUpdateAllAabbs()) return btDiscreteDynamicsWorld::updateAabbs();
  refresh();
  for (int i = 0; i < lively_.size(); ++i)
    if (lively_[i]->isActive()) updateSingleAabb(lively_[i]);
}

void SteppedWorld::calculateSimulationIslands() {
  refresh();
  btSimulationIslandManager& islands = *getSimulationIslandManager();
  int index = 0;
  for (int i = 0; i < lively_.size(); ++i) {
    btCollisionObject* o = lively_[i];
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
    o->setCompanionId(-1);
    o->setHitFraction(btScalar(1));
  }
  islands.initUnionFind(index);
  islands.findUnions(getDispatcher(), this);
  btUnionFind& uf = islands.getUnionFind();
  auto moving = [](const btCollisionObject* o) { return o && !o->isStaticOrKinematicObject(); };
  // Speculative contacts and enabled constraints join islands too.
  for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
    const btPersistentManifold* m = m_predictiveManifolds[i];
    if (moving(m->getBody0()) && moving(m->getBody1()))
      uf.unite(m->getBody0()->getIslandTag(), m->getBody1()->getIslandTag());
  }
  for (int i = 0; i < m_constraints.size(); ++i) {
    const btTypedConstraint* c = m_constraints[i];
    if (c->isEnabled() && moving(&c->getRigidBodyA()) && moving(&c->getRigidBodyB()))
      uf.unite(c->getRigidBodyA().getIslandTag(), c->getRigidBodyB().getIslandTag());
  }
  index = 0;
  for (int i = 0; i < lively_.size(); ++i) {
    btCollisionObject* o = lively_[i];
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(uf.find(index));
      uf.getElement(index).m_sz = o->getWorldArrayIndex();  // islands are built from the world's array
      o->setCompanionId(-1);
      ++index;
    } else {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
}

}  // namespace engine::physics_detail
