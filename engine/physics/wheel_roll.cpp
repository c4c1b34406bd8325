// A scripted car that nobody sees rolls along its heading: its speed follows
// its wheels' motor, brake and grip, its height follows their ground, and it
// is kinematic meanwhile, so the solver and the still world leave it alone.
#include <algorithm>
#include <cmath>

#include "engine/physics/wheel.hpp"
#include "engine/physics/world_impl.hpp"

namespace engine {

using namespace physics_detail;

namespace {
constexpr float kRollingResistance = 0.012f;  // of the wheel load, as on simulated wheels
constexpr float kRadPerSecToRpm = 60.f / (2.f * 3.14159265f);
constexpr size_t kMaxRolledWheels = 16;
// Steps between looks at the ground: at a car's pace a few centimetres go by.
constexpr int kRollLookEvery = 4;
}  // namespace

// What rides on a rolled body meets what the body meets.
void PhysicsWorld::Impl::regroupRiders(BodyEntry& b, int mask) {
  for (ColliderEntry* a : b.attached) {
    if (!a->object || !a->object->getBroadphaseHandle()) continue;
    const int group = a->object->getBroadphaseHandle()->m_collisionFilterGroup;
    world.removeCollisionObject(a->object.get());
    world.addCollisionObject(a->object.get(), group, mask);
  }
}

void PhysicsWorld::Impl::setRolled(BodyEntry& b, bool on) {
  btRigidBody& body = *b.body;
  // Re-entered so that the broadphase takes the new groups.
  world.removeRigidBody(&body);
  if (on) {
    body.setMassProps(0.f, btVector3(0, 0, 0));
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setAngularVelocity(btVector3(0, 0, 0));
    world.addRigidBody(&body, kGroupMoving, kGroupMoving);
    regroupRiders(b, kGroupMoving);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(b.mass, b.inertia);
    body.updateInertiaTensor();
    body.forceActivationState(b.rb->canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    body.setDeactivationTime(0.f);
    world.addRigidBody(&body, kGroupMoving, kGroupStill | kGroupMoving);
    if (!b.rb->useGravity) body.setGravity(btVector3(0, 0, 0));
    regroupRiders(b, kGroupStill | kGroupMoving);
  }
  b.rolled = on;
}

bool PhysicsWorld::Impl::rollWheels(BodyEntry& b, float dt) {
  bool may = b.reduced && b.rb->rollWhenUnseen && !b.rb->isKinematic && b.mass > 0.f &&
             b.wheels.size() <= kMaxRolledWheels;
  for (size_t i = 0; i < hinges.size() && may; ++i) may = hinges[i]->a != &b && hinges[i]->b != &b;
  if (!may) {
    if (b.rolled) setRolled(b, false);
    return false;
  }
  btRigidBody& body = *b.body;
  const btTransform T = body.getWorldTransform();
  const uint32_t layers = layerMask[b.rb->object().layer() & 31];
  const float g = b.rb->useGravity ? world.getGravity().length() : 0.f;
  const float load = b.mass * g / static_cast<float>(b.wheels.size());
  // The compression that carries the wheel's share of the weight.
  auto restOf = [&](const Wheel& w) {
    const float travel = std::max(w.suspensionLength, 0.f);
    return std::min(w.suspensionStiffness > 0.f ? load / w.suspensionStiffness : travel, travel);
  };

  struct Reading {
    btVector3 contact, normal;
    float fraction;
    const btCollisionObject* object;
    int child;
  };
  Reading at[kMaxRolledWheels];
  btVector3 up(0, 1, 0), fwd(0, 0, 1), normal(0, 0, 0);
  float lift = 0.f, drive = 0.f, brake = 0.f, grip = 0.f;
  const bool look = !b.rolled || ++b.rollSteps >= kRollLookEvery;
  for (size_t i = 0; i < b.wheels.size(); ++i) {
    WheelSlot& s = b.wheels[i];
    const Wheel& w = *s.wheel;
    const btMatrix3x3 basis = T.getBasis() * s.basis;
    up = basis.getColumn(1).normalized();
    fwd = basis.getColumn(2).normalized();
    const float radius = std::max(w.radius, 0.01f);
    if (look) {
      const float rayLen = std::max(w.suspensionLength, 0.f) + radius;
      const btVector3 mount = T * s.mount;
      Reading& r = at[i];
      // A wheel in the air: the body falls and bounces as a body again.
      if (!castWheel(b, s, mount, mount - up * rayLen, layers, r.contact, r.normal, r.fraction, r.object, r.child)) {
        if (b.rolled) setRolled(b, false);
        return false;
      }
      lift += rayLen * (1.f - r.fraction) - restOf(w);
      normal += r.normal;
    }
    drive += w.motorTorque / radius;
    brake += std::max(w.brakeTorque, 0.f) / radius + kRollingResistance * load;
    grip += std::max(w.grip, 0.f) * load;
  }
  if (!b.rolled) setRolled(b, true);
  ++rolledBodies;

  const float n = static_cast<float>(b.wheels.size());
  if (look) {
    b.rollSteps = 0;
    b.rollNormal = normal.length2() > 1e-8f ? normal.normalized() : up;
  }
  normal = b.rollNormal;
  btVector3 ahead = fwd - normal * fwd.dot(normal);
  ahead = ahead.length2() > 1e-8f ? ahead.normalized() : fwd;
  // Speed along the heading: what the script set stays, sideways slip does not.
  const float push = std::clamp(drive, -grip, grip), hold = std::min(brake, grip);
  float v = body.getLinearVelocity().dot(ahead);
  v += (push / b.mass + world.getGravity().dot(ahead) * (g > 0.f ? 1.f : 0.f)) * dt;
  const float stop = hold / b.mass * dt;
  v = std::abs(v) <= stop ? 0.f : v - std::copysign(stop, v);
  v *= std::pow(1.f - std::clamp(b.rb->drag, 0.f, 1.f), dt);

  btTransform next = T;
  next.setOrigin(T.getOrigin() + ahead * (v * dt) + up * (lift / n));
  body.setWorldTransform(next);
  body.setInterpolationWorldTransform(next);
  body.setLinearVelocity(ahead * v);
  body.setAngularVelocity(btVector3(0, 0, 0));

  for (size_t i = 0; i < b.wheels.size(); ++i) {
    Wheel& w = *b.wheels[i].wheel;
    const float radius = std::max(w.radius, 0.01f);
    w.grounded_ = true;
    if (look) {
      const Reading& r = at[i];
      ColliderEntry* ge = colliderOf(r.object, r.object->getUserIndex() == kOwnerBody ? r.child : -1);
      w.ground_ = Ref<Collider>(ge ? ge->collider : nullptr);
    }
    w.compression_ = restOf(w);
    w.suspensionForce_ = load;
    w.longitudinalForce_ = (push - (v == 0.f ? 0.f : std::copysign(hold, v))) / n;
    w.sideForce_ = 0.f;
    w.lastBrake_ = w.brakeTorque;
    const float spinRate = v / radius;
    w.rpm_ = spinRate * kRadPerSecToRpm;
    w.spinAngle_ = std::fmod(w.spinAngle_ + glm::degrees(spinRate * dt), 360.f);
  }
  return true;
}

}  // namespace engine
