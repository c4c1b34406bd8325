#pragma once
#include "engine/component.hpp"
#include "engine/math.hpp"

// Spins its object at rotationAxes × speed degrees per second of game time.
class RotateObject : public engine::Component {
 public:
  float speed = 2.f;
  engine::Vec3 rotationAxes{0.f};  // degrees per second per axis, before speed

  void onPhysicsStep() override;

 private:
  // Angles kept here: reading them back from the rotation would fold pitch at
  // ±90° and turn the spin around.
  engine::Vec3 angles_{0.f};
  engine::Quat written_{0.f, 0.f, 0.f, 0.f};
};
