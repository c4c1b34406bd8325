/*
 * Connects colliders to the scene's physics world and builds their Bullet shapes. Enabling
 * registers a collider, disabling removes it, and refresh asks the world to rebuild its shape.
 * Each makeShape bakes the object's scale into the shape's dimensions, except for the plane, which
 * ignores it.
 */
#include "engine/physics/collider.hpp"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <memory>

#include "engine/log.hpp"
#include "engine/physics/world_impl.hpp"
#include "engine/scene.hpp"

namespace engine {

using physics_detail::bt;

RigidBody* Collider::attachedBody() const {
  return entry_ && entry_->body ? entry_->body->rb : nullptr;
}

void Collider::refresh() {
  // Does nothing when the scene has no physics world.
  if (auto* w = scene().findService<PhysicsWorld>()) w->refreshCollider(*this);
}

void Collider::onEnable() { scene().service<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
  if (auto* w = scene().findService<PhysicsWorld>()) w->removeCollider(*this);
}

namespace {
Vec3 absScale(const Vec3& s) { return glm::abs(s); }
float maxOf(const Vec3& s) { return std::max({s.x, s.y, s.z}); }

// A triangle-mesh shape that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
 public:
  // Bullet keeps only a pointer to the triangles, so they must live as long as the shape. The base
  // is initialised before mesh_, so mesh.get() is read before the move empties it.
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

 private:
  std::unique_ptr<btTriangleMesh> mesh_;
};
}  // namespace

btCollisionShape* BoxCollider::makeShape(const Vec3& scale) const {
  // Bullet takes half extents. Size 1 with scale (-2, 1, 1) gives (1, 0.5, 0.5); the lower bound
  // keeps flat boxes from having zero thickness.
  const Vec3 half = glm::max(absScale(scale) * size * 0.5f, Vec3(0.005f));
  return new btBoxShape(bt(half));
}

btCollisionShape* SphereCollider::makeShape(const Vec3& scale) const {
  // A sphere cannot be stretched, so the largest axis scale decides its radius.
  return new btSphereShape(std::max(radius * maxOf(absScale(scale)), 0.005f));
}

btCollisionShape* CapsuleCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = absScale(scale);
  const int axis = std::clamp(direction, 0, 2);
  const float along = s[axis];
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = std::max(radius * across, 0.005f);
  // Bullet's capsule height excludes the end caps: height 2 and radius 0.5 give a cylinder of 1.
  // When the caps use up the whole height, the result is a sphere.
  const float cyl = std::max(height * along - 2.f * r, 0.f);
  if (axis == 0) return new btCapsuleShapeX(r, cyl);
  if (axis == 2) return new btCapsuleShapeZ(r, cyl);
  return new btCapsuleShape(r, cyl);
}

btCollisionShape* ConvexHullCollider::makeShape(const Vec3& scale) const {
  auto* hull = new btConvexHullShape();
  // Passing false puts off the bounds update, which is done once after the last point.
  for (const Vec3& p : points) hull->addPoint(bt(p * scale), false);
  if (points.empty()) hull->addPoint(btVector3(0, 0, 0), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  return hull;
}

btCollisionShape* MeshCollider::makeShape(const Vec3& scale) const {
  auto mesh = std::make_unique<btTriangleMesh>();
  const int nv = static_cast<int>(vertices.size());
  int bad = 0;
  // One or two leftover indices at the end are ignored.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) {
      ++bad;
      continue;
    }
    mesh->addTriangle(bt(vertices[a] * scale), bt(vertices[b] * scale), bt(vertices[c] * scale));
  }
  if (bad) logError(object().path(), ": mesh collider skips ", bad, " triangles with bad indices");
  if (mesh->getNumTriangles() == 0) {
    // An empty mesh still needs a valid tree: one degenerate triangle far below.
    mesh->addTriangle(btVector3(0, -1e4f, 0), btVector3(0.01f, -1e4f, 0), btVector3(0, -1e4f, 0.01f));
  }
  return new OwnedMeshShape(std::move(mesh));
}

btCollisionShape* PlaneCollider::makeShape(const Vec3&) const {
  // The shape lies at the local origin facing +Y; position and tilt come from the object's pose.
  return new btStaticPlaneShape(btVector3(0, 1, 0), 0);
}

}  // namespace engine
