/*
 * Describes the physics components to the registry, pairing text names with member pointers. The
 * names are plain strings, so renaming a C++ member does not change the name it is registered
 * under.
 */
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/registry.hpp"

namespace engine {

void registerPhysicsComponents(Registry& r) {
  // The concrete colliders below name this type as their base instead of listing these four fields
  // again.
  r.type<Collider>("Collider")
      .field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("friction", &Collider::friction)
      .field("bounciness", &Collider::bounciness);
  // A member pointer only gives access to the value. It does not itself call refresh(), which a
  // shape needs once it has been built.
  r.type<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size);
  r.type<SphereCollider>("SphereCollider").base<Collider>().field("radius", &SphereCollider::radius);
  r.type<CapsuleCollider>("CapsuleCollider")
      .base<Collider>()
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
  r.type<ConvexHullCollider>("ConvexHullCollider").base<Collider>().field("points", &ConvexHullCollider::points);
  r.type<MeshCollider>("MeshCollider")
      .base<Collider>()
      .field("vertices", &MeshCollider::vertices)
      .field("indices", &MeshCollider::indices);
  // Has no fields of its own, as a plane has no size.
  r.type<PlaneCollider>("PlaneCollider").base<Collider>();
  // WakeUp is registered as an operation because it calls a method rather than exposing a value.
  r.type<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("canSleep", &RigidBody::canSleep)
      .field("keepFullDetail", &RigidBody::keepFullDetail)
      .op("WakeUp", &RigidBody::wakeUp);
  r.type<Wheel>("Wheel")
      .field("radius", &Wheel::radius)
      .field("suspensionLength", &Wheel::suspensionLength)
      .field("suspensionStiffness", &Wheel::suspensionStiffness)
      .field("suspensionDamping", &Wheel::suspensionDamping)
      .field("grip", &Wheel::grip)
      .field("mass", &Wheel::mass)
      .field("motorTorque", &Wheel::motorTorque)
      .field("brakeTorque", &Wheel::brakeTorque)
      .field("steerAngle", &Wheel::steerAngle);
  // Only the settings are listed; constraint_ and entry_ are runtime state that the physics world
  // manages.
  r.type<Hinge>("Hinge")
      .field("connectedBody", &Hinge::connectedBody)
      .field("anchor", &Hinge::anchor)
      .field("axis", &Hinge::axis)
      .field("useLimits", &Hinge::useLimits)
      .field("minAngle", &Hinge::minAngle)
      .field("maxAngle", &Hinge::maxAngle);
}

}  // namespace engine
