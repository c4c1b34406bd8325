#pragma once
// Base of every collider. A collider marked as trigger reports crossings to the
// components of its object through onTriggerEnter / onTriggerLeave; it pushes
// nothing. A collider belongs to the nearest RigidBody above it (its own object
// included); without one it is static.
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"

class btCollisionShape;

namespace engine {

class RigidBody;
namespace physics_detail {
struct ColliderEntry;
}

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.f};       // offset of the shape in the object's space
  float friction = 0.6f;  // Coulomb coefficient against other solids
  float bounciness = 0.f;

  // The other side of a trigger callback is identified by its object and tag.
  const std::string& tag() const { return object().tag(); }

  // The body this collider moves with, or null for a static collider.
  RigidBody* attachedBody() const;
  // Rebuilds the shape after its size fields were changed (the shape is
  // otherwise built once, on the first physics step after it is enabled).
  void refresh();

  void onEnable() override;
  void onDisable() override;

  // Shape in the object's space, scaled by `scale`; owned by the caller.
  virtual btCollisionShape* makeShape(const Vec3& scale) const = 0;
  // Only static colliders may be concave (triangle meshes, planes).
  virtual bool concave() const { return false; }

  physics_detail::ColliderEntry* entry_ = nullptr;  // owned by the physics world
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.f};  // full extents
  btCollisionShape* makeShape(const Vec3& scale) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  btCollisionShape* makeShape(const Vec3& scale) const override;
};

// A cylinder with hemispherical ends; `height` counts the ends.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;
  int direction = 1;  // axis of the capsule: 0 = X, 1 = Y, 2 = Z
  btCollisionShape* makeShape(const Vec3& scale) const override;
};

// The convex hull of a point cloud in the object's space.
class ConvexHullCollider : public Collider {
 public:
  std::vector<Vec3> points;
  btCollisionShape* makeShape(const Vec3& scale) const override;
};

// A static triangle mesh (roads, ramps, terrain tiles). Never part of a
// moving body; ray casts against it are exact at any size.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
  btCollisionShape* makeShape(const Vec3& scale) const override;
  bool concave() const override { return true; }
};

// An endless static plane through the object's position, facing its up axis:
// the cheapest and most exact ground for large flat areas.
class PlaneCollider : public Collider {
 public:
  btCollisionShape* makeShape(const Vec3& scale) const override;
  bool concave() const override { return true; }
};

}  // namespace engine
