// Crossings of still trigger volumes, which sit in a world of their own: each
// step only what moves is looked up among them. Box against box, the common
// case, is a separating-axis test; other shapes go through Bullet's pair test.
#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// Oriented boxes given by half extents and poses; touching counts as inside.
bool boxesOverlap(const btVector3& a, const btTransform& ta, const btVector3& b, const btTransform& tb) {
  const btMatrix3x3& A = ta.getBasis();
  const btMatrix3x3 R = A.transposeTimes(tb.getBasis());  // b's axes in a's frame
  const btVector3 t = (tb.getOrigin() - ta.getOrigin()) * A;
  float Q[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Q[i][j] = std::abs(R[i][j]) + 1e-6f;
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) > a[i] + b[0] * Q[i][0] + b[1] * Q[i][1] + b[2] * Q[i][2]) return false;
  for (int j = 0; j < 3; ++j)
    if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >
        a[0] * Q[0][j] + a[1] * Q[1][j] + a[2] * Q[2][j] + b[j])
      return false;
  // The nine cross products of an axis of each.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = a[i1] * Q[i2][j] + a[i2] * Q[i1][j];
      const float rb = b[j1] * Q[i][j2] + b[j2] * Q[i][j1];
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

struct Touch : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (p.getDistance() <= 0.f) hit = true;
    return 0;
  }
};

struct Candidates : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

bool aabbsOverlap(const btVector3& lo, const btVector3& hi, const btBroadphaseProxy* p) {
  return lo.x() <= p->m_aabbMax.x() && hi.x() >= p->m_aabbMin.x() && lo.y() <= p->m_aabbMax.y() &&
         hi.y() >= p->m_aabbMin.y() && lo.z() <= p->m_aabbMax.z() && hi.z() >= p->m_aabbMin.z();
}

bool boxWithin(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
  return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
         hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

}  // namespace

void PhysicsWorld::Impl::collectVolumePairs(std::vector<PairKey>& now) {
  if (volumes.getNumCollisionObjects() == 0) return;
  // A sleeping body has not moved: its crossings stay as they were.
  for (const PairKey& k : pairs) {
    ColliderEntry* other = k.first->inVolumes ? k.second : k.second->inVolumes ? k.first : nullptr;
    if (other && other->body && other->body->body && !other->body->body->isActive()) now.push_back(k);
  }
  std::vector<btCollisionObject*> found;
  Candidates cands;
  cands.out = &found;

  // One shape of a mover (a part of a body's compound, or a whole object) against
  // the volumes found near it.
  auto test = [&](btCollisionObject* mover, ColliderEntry* part, const btCollisionShape* shape,
                  const btTransform& pose) {
    btVector3 lo, hi;
    shape->getAabb(pose, lo, hi);
    const uint32_t sees = layerMask[mover->getUserIndex2() & 31];
    for (btCollisionObject* v : found) {
      if (!((sees >> (v->getUserIndex2() & 31)) & 1u) || !aabbsOverlap(lo, hi, v->getBroadphaseHandle())) continue;
      ColliderEntry* ve = colliderOf(v, -1);
      if (!ve || ve == part) continue;
      const btCollisionShape* vs = v->getCollisionShape();
      bool inside;
      if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE && vs->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        inside = boxesOverlap(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), pose,
                              static_cast<const btBoxShape*>(vs)->getHalfExtentsWithMargin(), v->getWorldTransform());
      } else {
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btCollisionShape*>(shape));
        probe.setWorldTransform(pose);
        Touch touch;
        volumes.contactPairTest(&probe, v, touch);
        inside = touch.hit;
      }
      if (!inside) continue;
      now.emplace_back(ve, part);
      if (part->collider->isTrigger) now.emplace_back(part, ve);
    }
  };
  auto near = [&](const btVector3& lo, const btVector3& hi) {
    found.clear();
    volumeBroadphase.aabbTest(lo, hi, cands);
  };

  for (auto& b : bodies) {
    if (!b->body || !b->body->isActive()) continue;
    // One look-up for the whole body and what rides on it; its parts sort out the rest.
    btVector3 lo, hi;
    b->body->getAabb(lo, hi);
    uint32_t sees = layerMask[b->body->getUserIndex2() & 31];
    for (ColliderEntry* a : b->attached) {
      btVector3 alo, ahi;
      a->object->getCollisionShape()->getAabb(a->object->getWorldTransform(), alo, ahi);
      lo.setMin(alo);
      hi.setMax(ahi);
      sees |= layerMask[a->object->getUserIndex2() & 31];
    }
    // Still volumes never move: what lies in a grown box serves for some steps. Those that
    // neither the body nor what rides on it meets are left out of it.
    if (b->nearStamp != volumeStamp || b->nearSees != sees || !boxWithin(lo, hi, b->nearLo, b->nearHi)) {
      constexpr float kGrow = 1.5f;  // m
      b->nearLo = lo - btVector3(kGrow, kGrow, kGrow);
      b->nearHi = hi + btVector3(kGrow, kGrow, kGrow);
      b->nearStamp = volumeStamp;
      b->nearSees = sees;
      b->nearVolumes.clear();
      Candidates mine;
      mine.out = &b->nearVolumes;
      volumeBroadphase.aabbTest(b->nearLo, b->nearHi, mine);
      auto& near = b->nearVolumes;
      near.erase(std::remove_if(near.begin(), near.end(),
                                [sees](const btCollisionObject* v) { return !((sees >> (v->getUserIndex2() & 31)) & 1u); }),
                 near.end());
    }
    if (b->nearVolumes.empty()) continue;
    found.assign(b->nearVolumes.begin(), b->nearVolumes.end());
    const btTransform& T = b->body->getWorldTransform();
    for (int i = 0; i < b->compound->getNumChildShapes() && i < static_cast<int>(b->parts.size()); ++i)
      test(b->body.get(), b->parts[i], b->compound->getChildShape(i), T * b->compound->getChildTransform(i));
    for (ColliderEntry* a : b->attached) test(a->object.get(), a, a->shape.get(), a->object->getWorldTransform());
  }
  for (ColliderEntry* e : moved)
    if (e->object) {
      btVector3 lo, hi;
      e->shape->getAabb(e->object->getWorldTransform(), lo, hi);
      near(lo, hi);
      test(e->object.get(), e, e->shape.get(), e->object->getWorldTransform());
    }
}

}  // namespace engine
