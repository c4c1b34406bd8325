#pragma once
// Joins the RigidBody on this object to `connectedBody` so that they turn about
// one shared axis. The anchor and axis are in this object's space.
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

class btHingeConstraint;

namespace engine {

class RigidBody;

class Hinge : public Component {
 public:
  Ref<RigidBody> connectedBody;
  Vec3 anchor{0.f};
  Vec3 axis{0.f, 1.f, 0.f};
  bool useLimits = false;
  float minAngle = -90.f;  // degrees
  float maxAngle = 90.f;

  // Angle of the connected body about the axis relative to the rest pose, degrees.
  float angle() const;
  bool connected() const { return constraint_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

  btHingeConstraint* constraint_ = nullptr;  // owned by the physics world
  void* entry_ = nullptr;
};

}  // namespace engine
