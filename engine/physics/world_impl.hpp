#pragma once
// Internal to engine/physics: the Bullet objects behind the components.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/hinge.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace engine::physics_detail {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// What a Bullet collision object stands for (its user index says which).
enum OwnerKind : int { kOwnerCollider = 1, kOwnerBody = 2 };

// Broadphase groups: never-moving colliders skip each other.
enum : int { kGroupStill = 1 << 6, kGroupMoving = 1 << 7 };
// m round a wheel's ray within which a mover sends it back to a real ray: boxes
// are those of the last step, and what moved since is within it.
constexpr float kMoverMargin = 1.f;

struct BodyEntry;

enum class ColliderRole {
  unbuilt,
  still,      // static, never moved so far
  moved,      // static collider whose object moves: follows its transform
  attached,   // trigger riding on a body, follows it
  part,       // child shape of a body's compound
};

struct ColliderEntry {
  Collider* collider = nullptr;
  size_t index = 0;  // in the world's list
  ColliderRole role = ColliderRole::unbuilt;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // all roles but `part`
  BodyEntry* body = nullptr;                  // attached, part
  btTransform offset;                         // attached: pose in the body's frame
  Mat4 lastPose{0.f};                         // still, moved: object pose last seen
  bool inVolumes = false;                     // a still trigger, kept out of the stepped world
  bool early = false;                         // registered before its onEnable ran
  bool sharesObject = false;                  // moved: its object carries other colliders
  uint64_t serial = 0;                        // order of registration
  size_t unbuiltSlot = SIZE_MAX;              // in the world's unbuilt list, if there
};

// The still ground a wheel's last real ray hit, for stepping against its plane
// while the wheel stays on the same flat piece: a plane's whole, a box's face,
// a mesh's triangle.
struct GroundPlane {
  enum class Piece { none, plane, box, triangle };
  Piece piece = Piece::none;
  btVector3 point{0, 0, 0}, normal{0, 1, 0};
  btTransform toLocal = btTransform::getIdentity();  // box: world to box space
  btVector3 halfExtents{0, 0, 0};                     // box
  btVector3 corner[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // triangle, in world space
  const btCollisionObject* object = nullptr;
  int childIndex = -1;
  int age = 0;              // steps since the real ray
  uint64_t stamp = 0;       // the world's still-ground stamp when it was taken
  bool valid() const { return piece != Piece::none; }
  bool holds(const btVector3& p) const;
};

struct WheelSlot {
  Wheel* wheel = nullptr;
  btVector3 mount;       // in the body's frame (centre of mass)
  btMatrix3x3 basis;     // wheel object's axes in the body's frame
  GroundPlane ground;
};

struct BodyEntry {
  RigidBody* rb = nullptr;
  size_t index = 0;  // in the world's list
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderEntry*> parts;     // compound child index -> collider
  std::vector<ColliderEntry*> attached;  // triggers riding on it
  std::vector<WheelSlot> wheels;
  Vec3 comLocal{0.f};
  Mat4 lastPose{0.f};  // object pose last written, to tell teleports apart
  bool dirty = true;
  btVector3 savedVelocity{0, 0, 0}, savedAngularVelocity{0, 0, 0};  // across rebuilds
  bool hasSaved = false;
  bool reduced = false;  // wheels on remembered ground planes: no camera sees it, nothing near
  bool rolled = false;   // reduced and moved by hand as a kinematic body (RigidBody::rollWhenUnseen)
  float mass = 0.f;      // as built, for the way back from rolling
  btVector3 inertia{0, 0, 0};
  std::vector<const btCollisionObject*> movers;  // near its wheels this step (full detail)
  int rollSteps = 0;                // since a rolled body last looked at its ground
  btVector3 rollNormal{0, 1, 0};    // the ground's mean normal then
  int unseenSteps = 0;
  // Still volumes in a box grown round the body, looked up again once the body
  // leaves the box or still volumes change (the volume stamp moves on).
  std::vector<btCollisionObject*> nearVolumes;
  btVector3 nearLo{0, 0, 0}, nearHi{0, 0, 0};
  uint64_t nearStamp = 0;
  uint32_t nearSees = 0;  // the layers the grown box's volumes were picked for
  std::vector<ColliderEntry*> members;  // the entries whose `body` this is
};

struct HingeEntry {
  Hinge* hinge = nullptr;
  size_t index = 0;
  std::unique_ptr<btHingeConstraint> constraint;
  // The joint's frames in each object's own space, as first built: a body rebuilt
  // later (its mass or centre of mass set again) joins the same way, wherever the
  // two bodies happen to be at that moment.
  bool framesKnown = false;
  btTransform objectFrameA, objectFrameB;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
};

struct TriggerEvent {
  bool enter = true;
  Ref<SceneObject> receiver;
  Ref<Collider> other;
};

using PairKey = std::pair<ColliderEntry*, ColliderEntry*>;  // (trigger, other)
// Pairs are kept in the colliders' order of registration, not by address, so
// that the enter and leave calls of a step come in the same order every run.
inline bool pairBefore(const PairKey& a, const PairKey& b) {
  return a.first->serial != b.first->serial ? a.first->serial < b.first->serial : a.second->serial < b.second->serial;
}

BodyEntry* bodyOf(const btCollisionObject* o);
ColliderEntry* colliderOf(const btCollisionObject* o, int childIndex);

// The dynamics world with per-step passes that skip quiet objects (static, not
// a body, asleep: still colliders). With the city's thousands of them, walking
// the whole object array for boxes, kinematic state and islands each step cost
// more than the bodies. What Bullet would do to a quiet object each step is
// done once, when the set of objects changes.
class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void addCollisionObject(btCollisionObject* o, int group = btBroadphaseProxy::StaticFilter,
                          int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
  void removeCollisionObject(btCollisionObject* o) override;
  void removeRigidBody(btRigidBody* b) override;
  void updateAabbs() override;

 protected:
  void saveKinematicState(btScalar dt) override;
  void calculateSimulationIslands() override;

 private:
  void refresh();
  btAlignedObjectArray<btCollisionObject*> lively_;
  btAlignedObjectArray<btCollisionObject*> added_;  // since the last refresh
  bool dirty_ = true;
};

}  // namespace engine::physics_detail

namespace engine {

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  // A city drive meets some eighty pairs at most; the default pools of 4,096 each
  // were written through (megabytes of pages) every time a world was made. Past
  // the pools the allocator serves them.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }

  Scene& scene;
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;
  std::array<uint32_t, 32> layerMask;

  // Still trigger volumes live in a world of their own that is never stepped:
  // thousands of them cost nothing until something moves into one.
  btCollisionDispatcher volumeDispatcher{&config};
  btDbvtBroadphase volumeBroadphase;
  btCollisionWorld volumes{&volumeDispatcher, &volumeBroadphase, &config};

  // The first step looks at every still collider's pose; after that only the
  // objects in lookAgain are looked at.
  bool stillMoved = true;
  uint64_t groundStamp = 1;  // bumped when still ground may have changed
  uint64_t volumeStamp = 1;  // bumped when the still volumes change
  WheelDetail detail;
  int reducedBodies = 0;
  // Still colliders that have since moved (walking figures): looked at every
  // step that one of them moved, without a pass over every still collider.
  std::vector<physics_detail::ColliderEntry*> moved;
  bool movedMoved = false;
  // Objects whose still colliders may have moved: their transforms add them when
  // their pose changes, and a collider that goes adds its object (the others on
  // it lost the list with it). Looked at on the next step, not every still collider.
  std::vector<Ref<SceneObject>> lookAgain;
  void lookAtStill(physics_detail::ColliderEntry& e);
  // Colliders that may wait to be built: the next sync looks at these, not at
  // every collider of the city.
  std::vector<physics_detail::ColliderEntry*> unbuiltList;
  // Every change of an entry's body goes through here, so that a body going
  // away finds the entries that point at it without a look at every collider.
  static void setBody(physics_detail::ColliderEntry& e, physics_detail::BodyEntry* b) {
    if (e.body == b) return;
    if (e.body) {
      auto& m = e.body->members;
      m.erase(std::find(m.begin(), m.end(), &e));
    }
    e.body = b;
    if (b) b->members.push_back(&e);
  }
  void markUnbuilt(physics_detail::ColliderEntry& e) {
    if (e.unbuiltSlot != SIZE_MAX) return;
    e.unbuiltSlot = unbuiltList.size();
    unbuiltList.push_back(&e);
  }
  void dropUnbuilt(physics_detail::ColliderEntry& e) {
    if (e.unbuiltSlot == SIZE_MAX) return;
    physics_detail::ColliderEntry* last = unbuiltList.back();
    unbuiltList[e.unbuiltSlot] = last;
    last->unbuiltSlot = e.unbuiltSlot;
    unbuiltList.pop_back();
    e.unbuiltSlot = SIZE_MAX;
  }

  // In the order they were added (swap-removed), so runs are repeatable.
  std::vector<std::unique_ptr<physics_detail::ColliderEntry>> colliders;
  std::vector<std::unique_ptr<physics_detail::BodyEntry>> bodies;
  std::vector<Wheel*> wheels;
  std::vector<std::unique_ptr<physics_detail::HingeEntry>> hinges;
  bool structureDirty = true;
  bool everBuilt = false;  // set by the first build of anything; then every unbuild looks
  // Readying a scene before it shows: the still colliders to build ahead.
  bool prepListed = false;
  std::vector<physics_detail::ColliderEntry*> prep;
  size_t prepNext = 0;
  bool earlyEntries = false;

  std::vector<physics_detail::PairKey> pairs;  // sorted by pairBefore
  uint64_t colliderSerials = 0;
  std::vector<physics_detail::TriggerEvent> events;
  size_t dispatchPos = 0;
  bool dispatching = false;

  template <class E>
  static void swapRemove(std::vector<std::unique_ptr<E>>& v, E* e) {
    const size_t i = e->index;
    if (i + 1 != v.size()) {
      std::swap(v[i], v.back());
      v[i]->index = i;
    }
    v.pop_back();
  }
  void sync();
  void dropEarlyNotLive();
  static void shuffle(std::vector<physics_detail::ColliderEntry*>& v);
  void buildCollider(physics_detail::ColliderEntry& e);
  void unbuildCollider(physics_detail::ColliderEntry& e);
  void buildBody(physics_detail::BodyEntry& b);
  void unbuildBody(physics_detail::BodyEntry& b);
  void buildHinge(physics_detail::HingeEntry& h);
  void unbuildHinge(physics_detail::HingeEntry& h);
  void unbuildSubtree(SceneObject& root);
  void pushPoses(float dt);
  void pullPoses();
  void collectPairs();
  void collectVolumePairs(std::vector<physics_detail::PairKey>& now);
  void updateDetail();
  // A ray cast through the broadphase by the ray's box (for short rays).
  void shortRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& ray);
  bool castWheel(physics_detail::BodyEntry& b, physics_detail::WheelSlot& s, const btVector3& from,
                 const btVector3& to, uint32_t layers, btVector3& point, btVector3& normal, float& fraction,
                 const btCollisionObject*& object, int& childIndex);
  void pairGone(physics_detail::ColliderEntry* e);
  void queue(bool enter, const physics_detail::PairKey& k);
  void dispatch();
  void simulateWheels(physics_detail::BodyEntry& b, float dt);
  // A reduced body that may roll: moved along its heading; false when it must be simulated.
  bool rollWheels(physics_detail::BodyEntry& b, float dt);
  void setRolled(physics_detail::BodyEntry& b, bool on);
  void regroupRiders(physics_detail::BodyEntry& b, int mask);
  // Whether anything that moves, other than `self`, may be in the box.
  bool moverNear(const physics_detail::BodyEntry& self, const btVector3& lo, const btVector3& hi) const;
  // This step's movers near all of a body's wheel rays, for moverNear.
  void findMovers(physics_detail::BodyEntry& self, const btVector3& lo, const btVector3& hi);
  int rolledBodies = 0;
};

}  // namespace engine
