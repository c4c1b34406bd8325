/*
 * Registers hinges with the physics world as they are enabled and disabled; angle() reads 0 while
 * no constraint exists.
 */
#include "engine/physics/hinge.hpp"

#include "engine/physics/world_impl.hpp"
#include "engine/scene.hpp"

namespace engine {

float Hinge::angle() const { return constraint_ ? glm::degrees(constraint_->getHingeAngle()) : 0.f; }

void Hinge::onEnable() { scene().service<PhysicsWorld>().addHinge(*this); }

void Hinge::onDisable() {
  if (auto* w = scene().findService<PhysicsWorld>()) w->removeHinge(*this);
}

}  // namespace engine
