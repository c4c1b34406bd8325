/*
 * Passes a component's motion calls on to its Bullet body, reached through entry_. Until that body
 * exists, velocities are kept in the pending fields and read back from there, while force, sleep
 * and wake calls do nothing. Enabling registers the component with the scene's physics world and
 * disabling removes it.
 */
#include "engine/physics/rigid_body.hpp"

#include "engine/physics/world_impl.hpp"
#include "engine/scene.hpp"

namespace engine {

using physics_detail::bt;
using physics_detail::gl;

namespace {
btRigidBody* bodyOf(const RigidBody& r) { return r.entry_ ? r.entry_->body.get() : nullptr; }
}  // namespace

bool RigidBody::simulated() const { return bodyOf(*this) != nullptr; }

void RigidBody::onEnable() { scene().service<PhysicsWorld>().addBody(*this); }

void RigidBody::onDisable() {
  if (auto* w = scene().findService<PhysicsWorld>()) w->removeBody(*this);
}

void RigidBody::setCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  comSet_ = true;
  if (entry_) {
    entry_->dirty = true;
    if (auto* w = scene().findService<PhysicsWorld>()) {
      // Rebuilt at the next step with the new centre; the object stays put.
      w->impl().structureDirty = true;
    }
  }
}

Vec3 RigidBody::velocity() const {
  if (auto* b = bodyOf(*this)) return gl(b->getLinearVelocity());
  return pendingVelocity_;
}

void RigidBody::setVelocity(const Vec3& v) {
  // Stored even when a body exists, so this holds the last value set, while velocity() reads the
  // live one.
  pendingVelocity_ = v;
  if (entry_) entry_->hasSaved = false;
  if (auto* b = bodyOf(*this)) {
    b->setLinearVelocity(bt(v));
    // Zero is written without waking, so a sleeping body stays asleep.
    if (glm::length(v) > 0.f) b->activate(true);
  }
}

Vec3 RigidBody::angularVelocity() const {
  if (auto* b = bodyOf(*this)) return gl(b->getAngularVelocity());
  return pendingAngularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  pendingAngularVelocity_ = w;
  if (entry_) entry_->hasSaved = false;
  if (auto* b = bodyOf(*this)) {
    b->setAngularVelocity(bt(w));
    if (glm::length(w) > 0.f) b->activate(true);
  }
}

Vec3 RigidBody::pointVelocity(const Vec3& p) const {
  // Bullet takes the offset from the centre of mass in world axes: a spin of (0, 2, 0) at offset
  // (1, 0, 0) adds (0, 0, -2) to the linear velocity.
  if (auto* b = bodyOf(*this)) return gl(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition()));
  return pendingVelocity_;
}

void RigidBody::addForce(const Vec3& f) {
  if (auto* b = bodyOf(*this)) {
    b->applyCentralForce(bt(f));
    b->activate(true);
  }
}

bool RigidBody::sleeping() const {
  auto* b = bodyOf(*this);
  return b && !b->isActive();
}

void RigidBody::sleep() {
  if (auto* b = bodyOf(*this); b && canSleep && !isKinematic) {
    // Both velocities are cleared, or a later wake-up would resume the old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::wakeUp() {
  if (auto* b = bodyOf(*this)) b->activate(true);
}

}  // namespace engine
