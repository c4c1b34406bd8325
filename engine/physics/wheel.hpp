#pragma once
// A raycast wheel on a RigidBody (on the body's object or a child). The wheel's
// object marks the suspension mount; the wheel hangs below it along the body's
// down axis and rolls along the object's forward axis turned by `steerAngle`.
// Its ray ignores trigger volumes and the body itself.
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

class Collider;
class RigidBody;

class Wheel : public Component {
 public:
  // Authored.
  float radius = 0.5f;                // m
  float suspensionLength = 0.3f;      // m of travel below the mount
  float suspensionStiffness = 35000;  // N per m of compression
  float suspensionDamping = 4500;     // N per m/s of compression speed
  float grip = 1.0f;                  // tyre friction coefficient
  float mass = 20.f;                  // kg, for the spin-up of a wheel off the ground

  // Inputs.
  float motorTorque = 0.f;  // N m, positive drives forward
  float brakeTorque = 0.f;  // N m, >= 0
  float steerAngle = 0.f;   // degrees, positive turns right

  // Readings, refreshed every physics step.
  float rpm() const { return rpm_; }
  bool grounded() const { return grounded_; }
  // Force along the wheel's rolling direction that the ground puts on the body
  // (N); positive pushes forward, 0 while off the ground.
  float longitudinalForce() const { return longitudinalForce_; }
  float sideForce() const { return sideForce_; }
  float suspensionForce() const { return suspensionForce_; }
  float compression() const { return compression_; }  // m, 0 = fully extended
  Collider* groundCollider() const;
  // Spin angle in degrees, for the visible wheel.
  float spinAngle() const { return spinAngle_; }

  // Internal, written by the physics world.
  float rpm_ = 0, longitudinalForce_ = 0, sideForce_ = 0, suspensionForce_ = 0, compression_ = 0;
  float spinAngle_ = 0, lastBrake_ = 0;
  bool grounded_ = false;
  Ref<Collider> ground_;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
