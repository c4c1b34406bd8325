#pragma once
// A simulated body: the colliders on its object and below it (down to the next
// body) make its shape. Dynamic bodies move their object; kinematic bodies follow
// it and push dynamic ones; moving the object of a dynamic body teleports it.
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

namespace physics_detail {
struct BodyEntry;
}

class RigidBody : public Component {
 public:
  float mass = 1.f;           // kg
  bool isKinematic = false;   // moved by its transform, not by forces
  bool useGravity = true;
  float drag = 0.f;           // linear damping, 0..1 per second
  float angularDrag = 0.05f;  // angular damping, 0..1 per second
  bool canSleep = true;
  // Its wheels, and those of bodies near it, always get full detail (the
  // player's vehicle), whatever the cameras see.
  bool keepFullDetail = false;
  // Turned by its transform, not by its wheels' steer angles (a scripted car):
  // while its wheels are stepped cheaply it rolls along its heading on their
  // ground without the solver, and meets only moving things.
  bool rollWhenUnseen = false;

  // Centre of mass in the object's space. Until set it is the object's origin.
  Vec3 centerOfMass() const { return centerOfMass_; }
  void setCenterOfMass(const Vec3& local);
  bool centerOfMassSet() const { return comSet_; }

  // World-space velocities (m/s, rad/s). Setting them wakes the body.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  // Velocity of the body's material at a world point.
  Vec3 pointVelocity(const Vec3& worldPoint) const;

  void addForce(const Vec3& force);  // N, at the centre of mass

  bool sleeping() const;
  void sleep();
  void wakeUp();

  // True once the body is in the world (after the first physics step).
  bool simulated() const;

  void onEnable() override;
  void onDisable() override;

  physics_detail::BodyEntry* entry_ = nullptr;  // owned by the physics world

 private:
  Vec3 centerOfMass_{0.f};
  bool comSet_ = false;

 public:
  // Velocities set before the body is in the world wait here.
  Vec3 pendingVelocity_{0.f}, pendingAngularVelocity_{0.f};
};

}  // namespace engine
