/*
 * Keeps the sections of a jointed bus acting as one vehicle. The built local pose of each section
 * is recorded once, and both resets rebuild the set from that record, one under the parent object
 * and the other around the tractor's present place. On physics steps the rear controller is
 * switched to match the front and its drive inputs are cleared.
 */
#include "vehicle/articulated_bus.hpp"

#include <cmath>

#include "engine/physics/rigid_body.hpp"
#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace vehicle {

using namespace engine;

namespace {
BusPhysicsController* controllerOn(Transform* t) {
  return t ? t->object().component<BusPhysicsController>() : nullptr;
}
float yawOf(const Transform& t) {
  // Heading from +z towards +x: forward (1, 0, 0) gives 90 degrees.
  const Vec3 f = t.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}
}  // namespace

BusPhysicsController* ArticulatedBus::tractor() const {
  for (Transform* c : transform().children())
    if (c->object().name() != "Trailer" && c->object().name() != "Conection")
      if (auto* b = controllerOn(c)) return b;
  return nullptr;
}

BusPhysicsController* ArticulatedBus::trailer() const { return controllerOn(transform().findChild("Trailer")); }

float ArticulatedBus::bendAngle() const {
  BusPhysicsController* front = tractor();
  Transform* rear = transform().findChild("Trailer");
  if (!front || !rear) return 0.f;
  // Each yaw lies within ±180, so the difference can pass the half turn. Trailer -175 and tractor
  // 170 give -345, wrapped to 15.
  float d = yawOf(rear->object().transform()) - yawOf(front->transform());
  while (d > 180.f) d -= 360.f;
  while (d < -180.f) d += 360.f;
  return d;
}

// The tractor must come first, since resetPose() measures the others from it. This has to run
// while the sections still stand as built, because whatever pose they have now becomes the
// reference. Without a tractor the list stays empty and later calls try again.
void ArticulatedBus::capture() {
  sections_.clear();
  BusPhysicsController* front = tractor();
  if (!front) return;
  for (SceneObject* o : {&front->object(), transform().findChild("Conection") ? &transform().findChild("Conection")->object() : nullptr,
                         transform().findChild("Trailer") ? &transform().findChild("Trailer")->object() : nullptr}) {
    if (!o) continue;
    sections_.push_back({Ref<SceneObject>(o), o->transform().localPosition(), o->transform().localRotation()});
  }
}

void ArticulatedBus::onStart() {
  if (sections_.empty()) capture();
}

void ArticulatedBus::onPhysicsStep() {
  BusPhysicsController* front = tractor();
  BusPhysicsController* rear = trailer();
  if (!front || !rear || front == rear) return;
  const bool on = front->isActiveAndEnabled();
  if (rear->enabled() != on) rear->setEnabled(on);
  if (!on) return;
  // No drive of its own; its brake follows the front's through the game's trailer controller.
  rear->throttleInput = 0.f;
  rear->steerInput = 0.f;
}

void ArticulatedBus::placeAtRest() {
  if (sections_.empty()) capture();
  for (Section& s : sections_) {
    SceneObject* o = s.object.get();
    if (!o) continue;
    o->transform().setLocalPosition(s.localPosition);
    o->transform().setLocalRotation(s.localRotation);
    if (auto* rb = o->component<RigidBody>()) {
      rb->setVelocity(Vec3(0.f));
      rb->setAngularVelocity(Vec3(0.f));
    }
  }
}

void ArticulatedBus::resetPose() {
  if (sections_.empty()) capture();
  BusPhysicsController* front = tractor();
  if (!front || sections_.empty()) return;
  // Right the tractor, then lay the others out behind it as built.
  front->resetSection();
  const Transform& ft = front->transform();
  const Section& head = sections_.front();
  // Turns built directions into present world ones. With a tractor built unrotated and now at yaw
  // 90, a trailer built 8 m behind it, offset (0, 0, -8), goes 8 m towards -x.
  const Quat toWorld = ft.rotation() * glm::inverse(head.localRotation);
  for (size_t i = 1; i < sections_.size(); ++i) {
    SceneObject* o = sections_[i].object.get();
    if (!o) continue;
    const Vec3 offset = sections_[i].localPosition - head.localPosition;
    o->transform().setPositionAndRotation(ft.position() + toWorld * offset, toWorld * sections_[i].localRotation);
    if (auto* rb = o->component<RigidBody>()) {
      rb->setVelocity(Vec3(0.f));
      rb->setAngularVelocity(Vec3(0.f));
    }
  }
}

}  // namespace vehicle
