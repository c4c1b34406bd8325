#include "play/traffic_system_vehicle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/random.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "play/trafic_light_controller.hpp"
#include "road/waypoint.hpp"

namespace {

TrafficSystemVehicle* carOf(engine::Collider& other) {
  engine::Transform* parent = other.transform().parent();
  return parent ? parent->object().component<TrafficSystemVehicle>() : nullptr;
}

void dropGone(std::vector<engine::Ref<engine::Collider>>& list, const engine::Collider* also = nullptr) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const engine::Ref<engine::Collider>& c) { return !c || c.get() == also; }),
             list.end());
}

// The nearest waypoint within reach on a lane heading back against `heading`
// (and behind `here`, if asked), with a way on from it.
Waypoint* nearestLaneBack(engine::Scene& scene, const engine::Vec3& here, const engine::Vec3& heading, bool behind,
                          const Waypoint* skip = nullptr) {
  constexpr float kReach = 40.f;
  Waypoint* best = nullptr;
  float bestD = kReach;
  for (Waypoint* w : scene.findComponents<Waypoint>()) {
    if (w == skip || (!w->next && !w->left && !w->right)) continue;
    if (glm::dot(w->transform().forward(), heading) > -0.5f) continue;  // not heading back
    const engine::Vec3 to = w->transform().position() - here;
    if (behind && glm::dot(to, heading) > -2.f) continue;
    const float d = glm::length(to);
    if (d < bestD) bestD = d, best = w;
  }
  return best;
}

}  // namespace

void TrafficSystemVehicle::onCreate() {
  localRigidbody = object().component<engine::RigidBody>();
  // It turns by its transform, so out of sight it may roll along its heading.
  if (localRigidbody) localRigidbody->rollWhenUnseen = true;
  if (engine::Transform* com = transform().findChild("CenterOfMass"); com && localRigidbody)
    localRigidbody->setCenterOfMass(com->localPosition());
  listOfWheelColliders.clear();
  if (engine::Transform* group = transform().findChild("WheelsCollider")) {
    listOfWheelColliders.resize(group->childCount(), nullptr);
    for (size_t i = 0; i < group->childCount(); ++i)
      listOfWheelColliders[i] = group->child(i).object().component<engine::Wheel>();
  }
}

void TrafficSystemVehicle::onStart() {
  // Its steering asks every frame; headless frames test only renderers watched.
  if (engine::MeshRenderer* r = mesheRenderer.get()) r->watchVisibility();
  startRepeatingTimer("UpdateCar", kDecisionSeconds, kDecisionSeconds);
}

bool TrafficSystemVehicle::busAhead() const {
  for (const auto& c : busInside_)
    if (c) return true;
  return false;
}

bool TrafficSystemVehicle::braked() const {
  return !listOfWheelColliders.empty() && listOfWheelColliders[0] && listOfWheelColliders[0]->brakeTorque > 0.f;
}

bool TrafficSystemVehicle::yieldsTo(const TrafficSystemVehicle& other) const {
  if (other.crashingVehicle.get() != this) return true;  // the other one is free to go
  const std::string &mine = object().name(), &theirs = other.object().name();
  return mine != theirs ? theirs < mine : &other < this;
}

void TrafficSystemVehicle::UpdateCar() {
  dropGone(busInside_);
  TrafficSystemVehicle* ahead = crashingVehicle.get();
  const bool clear = !ahead || !yieldsTo(*ahead);
  const bool green = IsTrafficLightGreen() && !stranded_;
  if (green && clear && !busAhead()) {
    facedSteps_ = 0;
    RotateWheels();
    CheckArrival();
    return;
  }
  // Nose to nose in one lane with a standing bus, or with a car that waits for it
  // in turn, neither can pass (a car stopped just past its target turns round to
  // face it, into the traffic behind). After a while the car gives way: it turns
  // back onto the nearest lane the other way.
  const bool faced = green && (busFacesIt() || (ahead && !clear && faces(*ahead)));
  facedSteps_ = faced ? facedSteps_ + 1 : 0;
  if (facedSteps_ >= kGiveWaySteps)
    if (Waypoint* back = wayBack()) {
      facedSteps_ = 0;
      nextWaypoint = back;
      RotateWheels();
      return;
    }
  BrakeCar();
}

bool TrafficSystemVehicle::faces(const TrafficSystemVehicle& other) const {
  return other.crashingVehicle.get() == this && glm::dot(other.transform().forward(), transform().forward()) < -0.7f;
}

bool TrafficSystemVehicle::busFacesIt() const {
  const engine::Transform& t = transform();
  // In the detection volume, so in front of the car; the car in front of the bus,
  // pointing back against it (not queued behind it, nor waiting at its side).
  for (const auto& c : busInside_) {
    const engine::RigidBody* body = c ? c->attachedBody() : nullptr;
    if (!body) continue;
    const engine::Transform& bus = body->transform();
    if (glm::dot(bus.forward(), t.forward()) < -0.2f && bus.inverseTransformPoint(t.position()).z > 0.f &&
        glm::length(body->velocity()) < 0.5f)
      return true;
  }
  return false;
}

Waypoint* TrafficSystemVehicle::wayBack() const {
  return nearestLaneBack(scene(), transform().position(), transform().forward(), true);
}

bool TrafficSystemVehicle::IsTrafficLightGreen() const {
  const TraficLightController* light = traficLightController.get();
  return !light || light->currentStatus != TraficLightController::TraficLightStatus::red;
}

void TrafficSystemVehicle::RotateWheels() {
  for (engine::Wheel* w : listOfWheelColliders) {
    if (!w) continue;
    w->brakeTorque = 0.f;
    w->motorTorque = motorTorque;
  }
  if (engine::RigidBody* body = localRigidbody.get()) {
    const engine::Vec3 v = body->velocity();
    const float speed = glm::length(v);
    if (speed > maxSpeed && speed > 0.f) body->setVelocity(v * (maxSpeed / speed));
  }
  const float rpm = !listOfWheelColliders.empty() && listOfWheelColliders[0] ? listOfWheelColliders[0]->rpm() : 0.f;
  const float angle = engine::Engine::get().clock().deltaTime() * rpm;
  for (engine::Transform* t : listOfWheels)
    if (t) t->setLocalRotation(t->localRotation() * engine::quatFromEuler({angle, 0.f, 0.f}));
}

void TrafficSystemVehicle::CheckArrival() {
  Waypoint* target = nextWaypoint.get();
  if (!target) return;
  if (glm::distance(transform().position(), target->transform().position()) <= arrivalDistance) ChangeNextWaypoint();
}

void TrafficSystemVehicle::ChangeNextWaypoint() {
  Waypoint* at = nextWaypoint.get();
  if (!at) return;
  const engine::Ref<Waypoint>* links[3] = {&at->next, &at->left, &at->right};
  const int first = engine::Random::shared().range(0, 1000) % 3;
  for (int k = 0; k < 3; ++k) {
    if (Waypoint* w = links[(first + k) % 3]->get()) {
      nextWaypoint = w;
      return;
    }
  }
  // No way on from here: the cyclic search would never end.
  if (Waypoint* back = turnRoundFrom(*at)) {
    nextWaypoint = back;
  } else {
    stranded_ = true;
    BrakeCar();
  }
}

Waypoint* TrafficSystemVehicle::turnRoundFrom(const Waypoint& deadEnd) const {
  return nearestLaneBack(scene(), deadEnd.transform().position(), deadEnd.transform().forward(), false, &deadEnd);
}

void TrafficSystemVehicle::BrakeCar() {
  if (listOfWheelColliders.empty() || !listOfWheelColliders[0] || listOfWheelColliders[0]->brakeTorque != 0.f) return;
  for (engine::Wheel* w : listOfWheelColliders)
    if (w) w->brakeTorque = kBrakeTorque;
}

void TrafficSystemVehicle::SetTrafficLight(TraficLightController* light) { traficLightController = light; }

void TrafficSystemVehicle::steer(float factor) {
  Waypoint* target = nextWaypoint.get();
  if (!target) return;
  engine::Transform& t = transform();
  const engine::Vec3 to = target->transform().position() - t.position();
  // Standing over the target the direction to it points into the ground: the
  // car would pitch nose down through the road. Below a metre it keeps its way.
  if (to.x * to.x + to.z * to.z < kSteerDeadZone * kSteerDeadZone) return;
  const engine::Quat aim = engine::lookRotation(glm::normalize(to));
  t.setRotation(engine::slerp(t.rotation(), aim, std::clamp(factor, 0.f, 1.f)));
}

void TrafficSystemVehicle::MakeRoomFor(engine::Transform& bus) {
  // The bus's extent in its own space, from its solid colliders.
  float lo = 1e9f, hi = -1e9f, half = 0.f;
  for (engine::BoxCollider* b : bus.object().componentsInChildren<engine::BoxCollider>()) {
    if (b->isTrigger) continue;
    for (int k = 0; k < 8; ++k) {
      const engine::Vec3 c = b->center + b->size * 0.5f * engine::Vec3(k & 1 ? 1.f : -1.f, 0.f, k & 4 ? 1.f : -1.f);
      const engine::Vec3 local = bus.inverseTransformPoint(b->transform().transformPoint(c));
      lo = std::min(lo, local.z);
      hi = std::max(hi, local.z);
      half = std::max(half, std::fabs(local.x));
    }
  }
  if (hi < lo) return;
  constexpr float kClear = 5.f;  // m between the bus and a car's centre, beyond the car's own half size
  constexpr float kCatchUp = 40.f;  // m behind the bus a car could close in one decision step
  auto inTheWay = [&](const engine::Vec3& p) {
    const engine::Vec3 rel = bus.inverseTransformPoint(p);
    return std::fabs(rel.x) < half + 1.5f && rel.z > lo - kClear && rel.z < hi + kClear;
  };
  // Cars coming up behind see the bus only at their next decision: they wait from now.
  auto closingIn = [&](const engine::Transform& t) {
    const engine::Vec3 rel = bus.inverseTransformPoint(t.position());
    return std::fabs(rel.x) < half + 1.5f && rel.z < lo && rel.z > lo - kCatchUp &&
           glm::dot(t.forward(), bus.forward()) > 0.7f;
  };
  for (TrafficSystemVehicle* car : bus.object().scene().findComponents<TrafficSystemVehicle>()) {
    engine::Transform& t = car->transform();
    if (!inTheWay(t.position())) {
      if (closingIn(t)) car->BrakeCar();
      continue;
    }
    const engine::Vec3 back = -t.forward();
    engine::Vec3 p = t.position();
    for (int step = 0; step < 60 && inTheWay(p); ++step) p += engine::Vec3(back.x, 0.f, back.z);
    t.setPosition(p);
    if (engine::RigidBody* body = car->localRigidbody.get()) {
      body->setVelocity(engine::Vec3(0.f));
      body->setAngularVelocity(engine::Vec3(0.f));
    }
    // Held until its next decision, which sees the bus in front of it.
    car->BrakeCar();
  }
}

void TrafficSystemVehicle::onLateFrame() {
  const float dt = engine::Engine::get().clock().deltaTime();
  engine::MeshRenderer* r = mesheRenderer.get();
  if (r && r->isVisible()) {
    unseenTime_ = 0.f;
    steer(dt * rotationSpeed);
    return;
  }
  unseenTime_ += dt;
  if (unseenTime_ < kUnseenSteerSeconds) return;
  steer(unseenTime_ * rotationSpeed);
  unseenTime_ = 0.f;
}

void TrafficSystemVehicle::onTriggerEnter(engine::Collider& other) {
  if (other.tag() == "NPC") {
    TrafficSystemVehicle* car = carOf(other);
    if (car != this) crashingVehicle = car;
  } else if (other.tag() == "Player") {
    dropGone(busInside_, &other);
    busInside_.emplace_back(&other);
  }
}

void TrafficSystemVehicle::onTriggerLeave(engine::Collider& other) {
  if (other.tag() == "NPC") {
    if (carOf(other) != this) crashingVehicle = nullptr;
  } else if (other.tag() == "Player") {
    dropGone(busInside_, &other);
  }
}
