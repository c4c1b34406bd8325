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

// Nearest solid below the mount: triggers, the body itself and layers that do
// not meet the body's layer are passed through.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& a, const btVector3& b, const BodyEntry* self, uint32_t layers)
      : ClosestRayResultCallback(a, b), self(self), layers(layers) {}
  const BodyEntry* self;
  uint32_t layers;
  int childIndex = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    if (bodyOf(o) == self) return false;
    return (layers >> (o->getUserIndex2() & 31)) & 1u;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

}  // namespace

void PhysicsWorld::Impl::simulateWheels(BodyEntry& b, float dt) {
  btRigidBody& body = *b.body;
  bool drive = false;
  for (const WheelSlot& s : b.wheels) drive = drive || s.wheel->motorTorque != 0.f;
  if (!body.isActive()) {
    if (!drive) return;  // a parked body keeps its last contact readings
    body.activate(true);
  }
  const btTransform& T = body.getWorldTransform();
  const btVector3 com = T.getOrigin();
  const uint32_t layers = layerMask[b.rb->object().layer() & 31];
  for (WheelSlot& s : b.wheels) {
    Wheel& w = *s.wheel;
    const btVector3 mount = T * s.mount;
    const btMatrix3x3 basis = T.getBasis() * s.basis;
    const btVector3 up = basis.getColumn(1).normalized();
    btVector3 fwd = basis.getColumn(2);
    fwd = fwd.rotate(up, glm::radians(w.steerAngle));
    const float radius = std::max(w.radius, 0.01f);
    const float rayLen = std::max(w.suspensionLength, 0.f) + radius;
    const btVector3 to = mount - up * rayLen;
    WheelRay ray(mount, to, &b, layers);
    world.rayTest(mount, to, ray);

    float spinRate = w.rpm_ / kRadPerSecToRpm;  // rad/s
    if (!ray.hasHit()) {
      w.grounded_ = false;
      w.ground_.reset();
      w.compression_ = 0.f;
      w.suspensionForce_ = w.longitudinalForce_ = w.sideForce_ = 0.f;
      // A free wheel spins up under the motor, slows under the brake and drag.
      const float inertia = 0.5f * std::max(w.mass, 1.f) * radius * radius;
      spinRate += w.motorTorque / inertia * dt;
      const float brake = (w.brakeTorque / inertia + 0.5f) * dt;
      spinRate = std::abs(spinRate) <= brake ? 0.f : spinRate - std::copysign(brake, spinRate);
      w.rpm_ = spinRate * kRadPerSecToRpm;
      w.spinAngle_ = std::fmod(w.spinAngle_ + glm::degrees(spinRate * dt), 360.f);
      continue;
    }

    const btVector3 contact = ray.m_hitPointWorld;
    btVector3 normal = ray.m_hitNormalWorld.normalized();
    const float dist = ray.m_closestHitFraction * rayLen;
    const float compression = rayLen - dist;
    const btVector3 rel = contact - com;
    btVector3 v = body.getVelocityInLocalPoint(rel);
    const btRigidBody* groundBody = btRigidBody::upcast(ray.m_collisionObject);
    if (groundBody && groundBody->getInvMass() > 0.f)
      v -= groundBody->getVelocityInLocalPoint(contact - groundBody->getCenterOfMassPosition());

    // Suspension.
    const float compressionSpeed = -v.dot(up);
    float load = w.suspensionStiffness * compression + w.suspensionDamping * compressionSpeed;
    load = std::max(load, 0.f);
    const float upAlongNormal = std::max(normal.dot(up), 0.2f);
    body.applyImpulse(normal * (load * upAlongNormal * dt), rel);

    // Tyre frame on the ground plane.
    btVector3 f = fwd - normal * fwd.dot(normal);
    if (f.length2() < 1e-8f) f = fwd;
    f.normalize();
    const btVector3 side = normal.cross(f).normalized();
    v = body.getVelocityInLocalPoint(rel);
    const float vLong = v.dot(f);
    const float vLat = v.dot(side);
    const float mLong = 1.f / body.computeImpulseDenominator(contact, f);
    const float mLat = 1.f / body.computeImpulseDenominator(contact, side);

    const float driveImp = w.motorTorque / radius * dt;
    const float brakeMax = (std::max(w.brakeTorque, 0.f) / radius + kRollingResistance * load) * dt;
    const float vAfterDrive = vLong + driveImp / mLong;
    const float brakeImp = std::clamp(-vAfterDrive * mLong, -brakeMax, brakeMax);
    float jLong = driveImp + brakeImp;
    float jLat = -vLat * mLat;
    const float maxImp = std::max(w.grip, 0.f) * load * dt;
    const float mag = std::sqrt(jLong * jLong + jLat * jLat);
    const bool sliding = mag > maxImp;
    if (sliding && mag > 0.f) {
      jLong *= maxImp / mag;
      jLat *= maxImp / mag;
    }
    // Applied nearer the centre of mass's height so that cornering does not tip the body over.
    const btVector3 lever = rel - up * (rel.dot(up) * (1.f - kRollInfluence));
    body.applyImpulse(f * jLong + side * jLat, lever);

    w.grounded_ = true;
    w.ground_ = Ref<Collider>([&]() -> Collider* {
      ColliderEntry* e = colliderOf(ray.m_collisionObject,
                                    ray.m_collisionObject->getUserIndex() == kOwnerBody ? ray.childIndex : -1);
      return e ? e->collider : nullptr;
    }());
    w.compression_ = std::min(compression, std::max(w.suspensionLength, 0.f));
    w.suspensionForce_ = load;
    w.longitudinalForce_ = jLong / dt;
    w.sideForce_ = jLat / dt;
    w.contactPoint_ = gl(contact);
    w.contactNormal_ = gl(normal);
    // A wheel rolls with the ground unless the brake locks it in a slide.
    const bool locked = sliding && w.brakeTorque > std::abs(w.motorTorque);
    spinRate = locked ? 0.f : vLong / radius;
    w.rpm_ = spinRate * kRadPerSecToRpm;
    w.spinAngle_ = std::fmod(w.spinAngle_ + glm::degrees(spinRate * dt), 360.f);
  }
}

}  // namespace engine
