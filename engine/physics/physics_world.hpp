#pragma once
// One physics world per scene: scene.service<PhysicsWorld>(). It builds Bullet
// objects from the scene's colliders, bodies, wheels and hinges, steps them
// after every component's onPhysicsStep, writes the poses back, and then
// reports trigger crossings.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/math.hpp"
#include "engine/scene.hpp"

namespace engine {

class Collider;
class RigidBody;
class Wheel;
class Hinge;
class Registry;

struct RayHit {
  Vec3 point{0.f};
  Vec3 normal{0.f, 1.f, 0.f};
  float distance = 0.f;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;
};

// Layers that a ray cast or query looks at.
inline constexpr uint32_t kAllLayers = 0xffffffffu;

struct PhysicsStats {
  int bodies = 0, awakeBodies = 0, colliders = 0, triggers = 0, wheels = 0;
  int overlappingPairs = 0;  // trigger pairs currently inside each other
};

class PhysicsWorld : public SceneService {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  void physicsStep(float dt) override;
  // Leave events owed to colliders that went away outside a step are delivered
  // here, while the colliders still exist.
  void beforeDestructions() override;

  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  // Collision matrix over the 32 object layers; every pair collides at first.
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // Nearest hit along the ray within maxDistance. Triggers are skipped unless asked for.
  // `ignore` passes through one body (a vehicle looking for the ground under itself).
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
               uint32_t layerMask = kAllLayers, bool hitTriggers = false, const RigidBody* ignore = nullptr);

  // Builds what was added or changed since the last step now (steps do it too).
  void sync();
  PhysicsStats stats() const;

  // Registration from the components' hooks.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void refreshCollider(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void addWheel(Wheel& w);
  void removeWheel(Wheel& w);
  void addHinge(Hinge& h);
  void removeHinge(Hinge& h);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Registers the physics component types and their fields.
void registerPhysicsComponents(Registry& r);

}  // namespace engine
