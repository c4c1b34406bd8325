#pragma once
// One physics world per scene: scene.service<PhysicsWorld>(). It builds Bullet
// objects from the scene's colliders, bodies, wheels and hinges, steps them
// after every component's onPhysicsStep, writes the poses back, and then
// reports trigger crossings.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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
  int reducedBodies = 0;     // wheeled bodies stepped on remembered ground planes
  int rolledBodies = 0;      // of those, bodies moved along their heading without the solver
  int movedColliders = 0;    // colliders without a body that have moved: they follow their transform
};

// Wheeled bodies that no camera sees, far from every camera and from every body
// marked keepFullDetail, step their wheels on the flat piece of still ground
// their last real ray found (a plane, a box face, a mesh triangle) instead of
// casting a ray per wheel per step; leaving the piece, or a few steps passing,
// casts a real ray again. On such ground the motion is the same. Without an
// enabled camera every body keeps full detail.
struct WheelDetail {
  bool enabled = true;
  float nearDistance = 60.f;     // m from a camera or a kept body: always full detail
  float viewMargin = 3.f;        // m grown around a body for the view test
  float viewAspect = 2.5f;       // widest screen assumed for a camera's view volume
  int unseenSteps = 10;          // steps out of view before it goes reduced
  int refreshSteps = 8;          // a real ray at least this often (things dropped on the road)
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

  // Pairs of solid colliders in contact after the last step (no triggers), each once.
  std::vector<std::pair<Collider*, Collider*>> touchingColliders() const;

  // Builds what was added or changed since the last step now (steps do it too).
  void sync();
  // A scene built but not shown yet: registers and builds its still colliders
  // (enabled, on active objects, with no body above them) ahead of their
  // onEnable, a few at a time until `deadline`; true when all are in. The first
  // sync lets go of any that a hook switched off before they went live.
  bool prepare(std::chrono::steady_clock::time_point deadline);
  PhysicsStats stats() const;

  const WheelDetail& wheelDetail() const;
  void setWheelDetail(const WheelDetail& d);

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
