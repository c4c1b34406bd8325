// Raycast wheels: a spring-damper suspension along the body's down axis and a
// tyre that drives, brakes and holds sideways within a friction circle.
#include "engine/physics/wheel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.hpp"
#include "engine/scene.hpp"

namespace engine {

using namespace physics_detail;

Collider* Wheel::groundCollider() const { return ground_.get(); }

void Wheel::onEnable() { scene().service<PhysicsWorld>().addWheel(*this); }

void Wheel::onDisable() {
  if (auto* w = scene().findService<PhysicsWorld>()) w->removeWheel(*this);
  grounded_ = false;
}

namespace {

constexpr float kRollingResistance = 0.012f;  // of the wheel load
constexpr float kRollInfluence = 0.25f;      // how much of the tyre forces' lever tips the body
constexpr float kRadPerSecToRpm = 60.f / (2.f * 3.14159265f);


}  // namespace

void PhysicsWorld::Impl::simulateWheels(BodyEntry& b, float dt) {
  btRigidBody& body = *b.body;
  // Driving keeps the body awake; easing a brake wakes it (it may roll away).
  bool wake = false;
  for (const WheelSlot& s : b.wheels) {
    Wheel& w = *s.wheel;
    wake = wake || w.motorTorque != 0.f || w.brakeTorque < w.lastBrake_;
    w.lastBrake_ = w.brakeTorque;
  }
  if (!body.isActive() && !wake) return;  // a parked body keeps its last contact readings
  if (wake) body.activate(true);
  // The tyres must also hold what gravity adds during the coming step, or a
  // braked body creeps down a slope.
  const btVector3 gravityStep = body.getGravity() * dt;
  const btTransform& T = body.getWorldTransform();
  const btVector3 com = T.getOrigin();
  const uint32_t layers = layerMask[b.rb->object().layer() & 31];

  struct Contact {
    Wheel* w;
    btVector3 rel, lever, f, side;
    float mLong, mLat, maxImp, drive, brakeMax, radius;
    float brake = 0.f, appliedLong = 0.f, appliedLat = 0.f;
    bool sliding = false;
  };
  constexpr size_t kMaxContacts = 32;
  Contact store[kMaxContacts];
  size_t count = 0;

  // The movers near any wheel's ray, looked for once; each wheel then asks about its own.
  if (!b.reduced) {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const WheelSlot& s : b.wheels) {
      const btVector3 mount = T * s.mount;
      const btVector3 up = (T.getBasis() * s.basis).getColumn(1).normalized();
      const btVector3 to = mount - up * (std::max(s.wheel->suspensionLength, 0.f) + std::max(s.wheel->radius, 0.01f));
      lo.setMin(mount);
      lo.setMin(to);
      hi.setMax(mount);
      hi.setMax(to);
    }
    const btVector3 margin(kMoverMargin, kMoverMargin, kMoverMargin);
    findMovers(b, lo - margin, hi + margin);
  }

  // Rays and suspension.
  for (WheelSlot& s : b.wheels) {
    Wheel& w = *s.wheel;
    const btVector3 mount = T * s.mount;
    const btMatrix3x3 basis = T.getBasis() * s.basis;
    const btVector3 up = basis.getColumn(1).normalized();
    const btVector3 fwd = basis.getColumn(2).rotate(up, glm::radians(w.steerAngle));
    const float radius = std::max(w.radius, 0.01f);
    const float rayLen = std::max(w.suspensionLength, 0.f) + radius;
    const btVector3 to = mount - up * rayLen;
    btVector3 contact, normal;
    float fraction = 1.f;
    const btCollisionObject* groundObject = nullptr;
    int groundChild = -1;
    if (!castWheel(b, s, mount, to, layers, contact, normal, fraction, groundObject, groundChild)) {
      w.grounded_ = false;
      w.ground_.reset();
      w.compression_ = 0.f;
      w.suspensionForce_ = w.longitudinalForce_ = w.sideForce_ = 0.f;
      // A free wheel spins up under the motor, slows under the brake and drag.
      const float inertia = 0.5f * std::max(w.mass, 1.f) * radius * radius;
      float spinRate = w.rpm_ / kRadPerSecToRpm + w.motorTorque / inertia * dt;
      const float brake = (w.brakeTorque / inertia + 0.5f) * dt;
      spinRate = std::abs(spinRate) <= brake ? 0.f : spinRate - std::copysign(brake, spinRate);
      w.rpm_ = spinRate * kRadPerSecToRpm;
      w.spinAngle_ = std::fmod(w.spinAngle_ + glm::degrees(spinRate * dt), 360.f);
      continue;
    }
    const float compression = rayLen - fraction * rayLen;
    const btVector3 rel = contact - com;
    const btVector3 v = body.getVelocityInLocalPoint(rel);
    const float load = std::max(w.suspensionStiffness * compression - w.suspensionDamping * v.dot(up), 0.f);
    body.applyImpulse(normal * (load * std::max(normal.dot(up), 0.2f) * dt), rel);

    if (count == kMaxContacts) continue;
    Contact& c = store[count++];
    c = Contact{};
    c.w = &w;
    c.rel = rel;
    // Tyre forces act nearer the centre of mass's height so that cornering does not tip the body over.
    c.lever = rel - up * (rel.dot(up) * (1.f - kRollInfluence));
    btVector3 f = fwd - normal * fwd.dot(normal);
    if (f.length2() < 1e-8f) f = fwd;
    c.f = f.normalized();
    c.side = normal.cross(c.f).normalized();
    c.mLong = 1.f / body.computeImpulseDenominator(contact, c.f);
    c.mLat = 1.f / body.computeImpulseDenominator(contact, c.side);
    c.maxImp = std::max(w.grip, 0.f) * load * dt;
    c.radius = radius;
    c.drive = w.motorTorque / radius * dt;
    c.brakeMax = (std::max(w.brakeTorque, 0.f) / radius + kRollingResistance * load) * dt;

    w.grounded_ = true;
    ColliderEntry* g = colliderOf(groundObject, groundObject->getUserIndex() == kOwnerBody ? groundChild : -1);
    w.ground_ = Ref<Collider>(g ? g->collider : nullptr);
    w.compression_ = std::min(compression, std::max(w.suspensionLength, 0.f));
    w.suspensionForce_ = load;
  }

  // Tyres: a few passes over all contacts, each clamped to its friction circle,
  // so that the result does not depend on the order of the wheels.
  for (int pass = 0; pass < 4; ++pass) {
    for (size_t i = 0; i < count; ++i) {
      Contact& c = store[i];
      const btVector3 v = body.getVelocityInLocalPoint(c.rel) + gravityStep;
      const float vLong = v.dot(c.f) + (pass == 0 ? c.drive / c.mLong : 0.f);
      const float vLat = v.dot(c.side);
      c.brake = std::clamp(c.brake - vLong * c.mLong, -c.brakeMax, c.brakeMax);
      float jLong = c.drive + c.brake;
      float jLat = c.appliedLat - vLat * c.mLat;
      const float mag = std::sqrt(jLong * jLong + jLat * jLat);
      c.sliding = mag > c.maxImp;
      if (c.sliding && mag > 0.f) {
        jLong *= c.maxImp / mag;
        jLat *= c.maxImp / mag;
      }
      body.applyImpulse(c.f * (jLong - c.appliedLong) + c.side * (jLat - c.appliedLat), c.lever);
      c.appliedLong = jLong;
      c.appliedLat = jLat;
    }
  }

  for (size_t i = 0; i < count; ++i) {
    Contact& c = store[i];
    Wheel& w = *c.w;
    w.longitudinalForce_ = c.appliedLong / dt;
    w.sideForce_ = c.appliedLat / dt;
    // A wheel rolls with the ground unless the brake locks it in a slide.
    const bool locked = c.sliding && w.brakeTorque > std::abs(w.motorTorque);
    const float spinRate = locked ? 0.f : body.getVelocityInLocalPoint(c.rel).dot(c.f) / c.radius;
    w.rpm_ = spinRate * kRadPerSecToRpm;
    w.spinAngle_ = std::fmod(w.spinAngle_ + glm::degrees(spinRate * dt), 360.f);
  }
}

}  // namespace engine
