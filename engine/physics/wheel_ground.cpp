// A wheel's look at the ground: a real ray, or, for a body handled cheaply, the
// flat piece of still ground the last real ray found.
#include <BulletCollision/CollisionShapes/btTriangleMeshShape.h>

#include <cmath>
#include <vector>

#include "engine/physics/world_impl.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// Nearest solid below the mount: triggers, the body itself and layers that do
// not meet the body's layer are passed through.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& a, const btVector3& b, const BodyEntry* self, uint32_t layers)
      : ClosestRayResultCallback(a, b), self(self), layers(layers) {}
  const BodyEntry* self;
  uint32_t layers;
  int childIndex = -1, part = 0;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    if (bodyOf(o) == self) return false;
    return (layers >> (o->getUserIndex2() & 31)) & 1u;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : 0;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

// The corners of triangle `index` of a mesh shape, in world space.
bool meshTriangle(const btCollisionObject& o, int part, int index, btVector3 out[3]) {
  const auto* shape = static_cast<const btTriangleMeshShape*>(o.getCollisionShape());
  const btStridingMeshInterface* mesh = shape->getMeshInterface();
  if (!mesh || index < 0 || part < 0 || part >= mesh->getNumSubParts()) return false;
  const unsigned char *vertices = nullptr, *indices = nullptr;
  int numVertices = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType, indexType;
  mesh->getLockedReadOnlyVertexIndexBase(&vertices, numVertices, vertexType, vertexStride, &indices, indexStride,
                                         numFaces, indexType, part);
  bool ok = index < numFaces && vertexType == PHY_FLOAT && (indexType == PHY_INTEGER || indexType == PHY_SHORT);
  for (int k = 0; ok && k < 3; ++k) {
    const unsigned char* row = indices + static_cast<size_t>(index) * indexStride;
    const int v = indexType == PHY_INTEGER ? reinterpret_cast<const int*>(row)[k]
                                           : reinterpret_cast<const unsigned short*>(row)[k];
    if (v < 0 || v >= numVertices) {
      ok = false;
      break;
    }
    const float* p = reinterpret_cast<const float*>(vertices + static_cast<size_t>(v) * vertexStride);
    out[k] = o.getWorldTransform() * (btVector3(p[0], p[1], p[2]) * mesh->getScaling());
  }
  mesh->unLockReadOnlyVertexBase(part);
  return ok;
}

// Still solids gathered around a ground contact.
struct Neighbours : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kOwnerCollider && o->isStaticObject() &&
        !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      found.push_back(o);
    return true;
  }
};

// True when no other still solid rises above the contact plane within `reach`
// of the contact: then the plane alone tells where the ground is.
bool nothingAbove(btCollisionWorld& world, const btCollisionObject* ground, const btVector3& point,
                  const btVector3& normal, float reach, float height) {
  constexpr float kSlack = 0.01f;
  const btVector3 r(reach, height, reach);
  Neighbours n;
  world.getBroadphase()->aabbTest(point - r, point + r, n);
  btVector3 u, v;
  btPlaneSpace1(normal, u, v);
  for (const btCollisionObject* o : n.found) {
    if (o == ground) continue;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
      // Another endless plane: harmless while it stays below ours around the contact.
      const auto* plane = static_cast<const btStaticPlaneShape*>(shape);
      const btVector3 pn = o->getWorldTransform().getBasis() * plane->getPlaneNormal();
      const float pc = plane->getPlaneConstant() + pn.dot(o->getWorldTransform().getOrigin());
      for (const btVector3& q : {point + u * reach + v * reach, point + u * reach - v * reach,
                                 point - u * reach + v * reach, point - u * reach - v * reach})
        if (q.dot(pn) - pc < -kSlack) return false;
      continue;
    }
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    // The box's highest corner along the normal.
    const btVector3 top(normal.x() >= 0 ? hi.x() : lo.x(), normal.y() >= 0 ? hi.y() : lo.y(),
                        normal.z() >= 0 ? hi.z() : lo.z());
    if ((top - point).dot(normal) > kSlack) return false;
  }
  return true;
}

// A wheel's ray is short: what lies in its box, each tried against the ray,
// finds the same nearest hit as a walk of the whole tree along it, at a part
// of the cost (the city's tree is deep and a ray's walk costly per node).
struct InRayBox : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*>* found = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    found->push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

}  // namespace

void PhysicsWorld::Impl::shortRay(const btVector3& from, const btVector3& to,
                                  btCollisionWorld::RayResultCallback& ray) {
  static thread_local std::vector<btCollisionObject*> found;
  found.clear();
  InRayBox box;
  box.found = &found;
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  world.getBroadphase()->aabbTest(lo, hi, box);
  btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
  a.setOrigin(from);
  b.setOrigin(to);
  for (btCollisionObject* o : found) {
    if (ray.m_closestHitFraction == 0.f) break;
    if (!ray.needsCollision(o->getBroadphaseHandle())) continue;
    btCollisionWorld::rayTestSingle(a, b, o, o->getCollisionShape(), o->getWorldTransform(), ray);
  }
}

namespace {
bool solidIn(const btCollisionObject* o, const btVector3& lo, const btVector3& hi) {
  const btBroadphaseProxy* p = o->getBroadphaseHandle();
  return p && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) && lo.x() <= p->m_aabbMax.x() &&
         hi.x() >= p->m_aabbMin.x() && lo.y() <= p->m_aabbMax.y() && hi.y() >= p->m_aabbMin.y() &&
         lo.z() <= p->m_aabbMax.z() && hi.z() >= p->m_aabbMin.z();
}
}  // namespace

void PhysicsWorld::Impl::findMovers(BodyEntry& self, const btVector3& lo, const btVector3& hi) {
  self.movers.clear();
  for (const auto& b : bodies) {
    if (b.get() == &self || !b->body) continue;
    if (solidIn(b->body.get(), lo, hi)) self.movers.push_back(b->body.get());
    for (const ColliderEntry* a : b->attached)
      if (a->object && solidIn(a->object.get(), lo, hi)) self.movers.push_back(a->object.get());
  }
  for (const ColliderEntry* e : moved)
    if (e->object && solidIn(e->object.get(), lo, hi)) self.movers.push_back(e->object.get());
}

bool PhysicsWorld::Impl::moverNear(const BodyEntry& self, const btVector3& lo, const btVector3& hi) const {
  for (const btCollisionObject* o : self.movers)
    if (solidIn(o, lo, hi)) return true;
  return false;
}

namespace physics_detail {

bool GroundPlane::holds(const btVector3& p) const {
  constexpr float kSlack = 1e-3f;  // m: a point on an edge still counts
  switch (piece) {
    case Piece::none:
      return false;
    case Piece::plane:
      return true;
    case Piece::box: {
      const btVector3 l = toLocal * p;
      return std::abs(l.x()) <= halfExtents.x() + kSlack && std::abs(l.y()) <= halfExtents.y() + kSlack &&
             std::abs(l.z()) <= halfExtents.z() + kSlack;
    }
    case Piece::triangle: {
      const btVector3 n = (corner[1] - corner[0]).cross(corner[2] - corner[0]);
      for (int k = 0; k < 3; ++k) {
        const btVector3& a = corner[k];
        const btVector3& b = corner[(k + 1) % 3];
        const btVector3 edge = b - a;
        // Signed distance from the edge inside the triangle's plane.
        if ((edge.cross(p - a)).dot(n) < -kSlack * edge.length() * n.length()) return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace physics_detail

// How far from its last real ray a wheel may go on the remembered plane (m).
constexpr float kReach = 6.f;
// How many times longer a rolled body keeps its remembered planes.
constexpr int kRolledRefresh = 8;

bool PhysicsWorld::Impl::castWheel(BodyEntry& b, WheelSlot& s, const btVector3& from, const btVector3& to,
                                   uint32_t layers, btVector3& point, btVector3& normal, float& fraction,
                                   const btCollisionObject*& object, int& childIndex) {
  GroundPlane& g = s.ground;
  // A rolled body meets nothing still but its ground: no need to look for things dropped on it.
  const int refresh = b.rolled ? detail.refreshSteps * kRolledRefresh : detail.refreshSteps;
  // In full detail the plane serves only while nothing that moves is near the
  // ray: then the ray could meet nothing else.
  auto clear = [&] {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btVector3 margin(kMoverMargin, kMoverMargin, kMoverMargin);
    return !moverNear(b, lo - margin, hi + margin);
  };
  if (g.valid() && g.age < refresh && g.stamp == groundStamp && (b.reduced || clear())) {
    const btVector3 d = to - from;
    const float along = d.dot(g.normal);
    if (along < -1e-6f) {
      const float f = (g.point - from).dot(g.normal) / along;
      const btVector3 p = from + d * f;
      if (f >= 0.f && f <= 1.f && (p - g.point).length2() < kReach * kReach && g.holds(p)) {
        ++g.age;
        point = p;
        normal = g.normal;
        fraction = f;
        object = g.object;
        childIndex = g.childIndex;
        return true;
      }
    }
  }
  WheelRay ray(from, to, &b, layers);
  shortRay(from, to, ray);
  g.piece = GroundPlane::Piece::none;
  if (!ray.hasHit()) return false;
  point = ray.m_hitPointWorld;
  normal = ray.m_hitNormalWorld.normalized();
  fraction = ray.m_closestHitFraction;
  object = ray.m_collisionObject;
  childIndex = ray.childIndex;
  // Only still ground can be remembered (bodies and moved colliders go anywhere).
  if (object->getUserIndex() != kOwnerCollider ||
      static_cast<const ColliderEntry*>(object->getUserPointer())->role != ColliderRole::still)
    return true;
  const btCollisionShape* shape = object->getCollisionShape();
  switch (shape->getShapeType()) {
    case STATIC_PLANE_PROXYTYPE:
      g.piece = GroundPlane::Piece::plane;
      break;
    case BOX_SHAPE_PROXYTYPE:
      g.piece = GroundPlane::Piece::box;
      g.toLocal = object->getWorldTransform().inverse();
      g.halfExtents = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      break;
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
      if (meshTriangle(*object, ray.part, ray.childIndex, g.corner)) g.piece = GroundPlane::Piece::triangle;
      break;
    default:
      break;  // curved ground: ray every step
  }
  if (g.valid() && !nothingAbove(world, object, point, normal, kReach, (to - from).length() + 1.f))
    g.piece = GroundPlane::Piece::none;
  g.point = point;
  g.normal = normal;
  g.object = object;
  g.childIndex = childIndex;
  g.age = 0;
  g.stamp = groundStamp;
  return true;
}

}  // namespace engine
