/*
 * Turns the driver's inputs into wheel torques and angles for one bus section. applyTuning()
 * gathers the body and wheels and gives each wheel a role; after that drive() picks a gear,
 * derives engine speed from the driven wheels, and writes motor, brake and steering values on each
 * physics step. Wheels, references and roles are parallel lists sharing one index, so they must be
 * rebuilt together. Switching the component off writes full braking straight to the wheels.
 */
#include "vehicle/bus_physics_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "vehicle/articulated_bus.hpp"

namespace vehicle {

using namespace engine;

void BusPhysicsController::onCreate() {
  if (!object().component<RigidBody>()) object().addComponent<RigidBody>();
}

void BusPhysicsController::onStart() { applyTuning(); }

void BusPhysicsController::applyTuning() {
  RigidBody* rb = object().component<RigidBody>();
  body_ = rb;
  if (rb) {
    rb->mass = tuning.mass;
    // What the player drives, and traffic around it, is always simulated in full.
    rb->keepFullDetail = true;
    if (Transform* c = transform().findChild("CenterOfMass"))
      rb->setCenterOfMass(c->localPosition());
    else
      rb->setCenterOfMass(tuning.centerOfMass);
  }
  wheels_ = object().componentsInChildren<Wheel>(true);
  // The references let later steps notice a wheel that has been destroyed, which the raw pointers
  // cannot show.
  wheelRefs_.assign(wheels_.begin(), wheels_.end());
  specs_.clear();
  for (size_t i = 0; i < wheels_.size(); ++i) {
    Wheel& w = *wheels_[i];
    WheelSpec s;
    // Tuning entries are matched to wheels by index, so their order must follow the order in which
    // the child wheels are found.
    if (i < tuning.wheels.size()) {
      s = tuning.wheels[i];
    } else {
      // No tuning for this wheel: wheels ahead of the centre steer, the others drive and hold.
      const float z = transform().inverseTransformPoint(w.transform().position()).z;
      s.steered = z > tuning.centerOfMass.z;
      s.driven = s.handBrake = !s.steered;
    }
    specs_.push_back(s);
    w.radius = tuning.wheelRadius;
    w.mass = tuning.wheelMass;
    w.suspensionLength = tuning.suspensionLength;
    w.suspensionStiffness = tuning.suspensionStiffness;
    w.suspensionDamping = tuning.suspensionDamping;
    w.grip = tuning.tyreGrip;
  }
  // Wheelbase: from the steered axle to the middle of the others.
  float front = 0.f, rear = 0.f;
  int nFront = 0, nRear = 0;
  for (size_t i = 0; i < wheels_.size(); ++i) {
    const float z = transform().inverseTransformPoint(wheels_[i]->transform().position()).z;
    if (specs_[i].steered) front += z, ++nFront;
    else rear += z, ++nRear;
  }
  // Steered wheels averaging z = 3 and others averaging z = -3 give 6 m. With either group missing
  // the result is 0, which turns off the speed-dependent limit in steerLimitAt().
  wheelbase_ = nFront && nRear ? std::fabs(front / float(nFront) - rear / float(nRear)) : 0.f;
  // Applying tuning to a disabled bus must still leave its newly gathered wheels braked.
  if (!enabled()) holdStill();
}

float BusPhysicsController::forwardSpeed() const {
  RigidBody* rb = body_.get();
  if (!rb) return 0.f;
  // Projection on the forward axis, so a purely sideways slide reads as 0.
  return glm::dot(rb->velocity(), transform().forward());
}

float BusPhysicsController::tyreForce(size_t i) const {
  if (i >= wheelRefs_.size() || !wheelRefs_[i]) return 0.f;
  return wheelRefs_[i]->longitudinalForce();
}

void BusPhysicsController::onEnable() {
  // Before the start there is nothing to refresh; onStart() applies the tuning then.
  if (started()) applyTuning();
}

void BusPhysicsController::onDisable() {
  throttleInput = 0.f;
  // The input stays at 1 after the component is enabled again, so the bus holds its brakes until
  // someone writes a new value.
  brakeInput = 1.f;
  holdStill();
}

void BusPhysicsController::holdStill() {
  for (size_t i = 0; i < wheelRefs_.size(); ++i) {
    Wheel* w = wheelRefs_[i].get();
    if (!w) continue;
    w->motorTorque = 0.f;
    w->brakeTorque = tuning.brakeTorque;
  }
}

void BusPhysicsController::onPhysicsStep() {
  // A skipped step writes nothing here, so the wheels keep their last torques unless the guard
  // changes them.
  if (stepGuard && !stepGuard(*this)) return;
  drive(Engine::get().clock().fixedStep());
}

void BusPhysicsController::drive(float dt) {
  RigidBody* rb = body_.get();
  if (!rb) return;
  const float steer = std::clamp(steerInput, -1.f, 1.f);
  const float throttle = std::clamp(throttleInput, -1.f, 1.f);
  float brake = std::clamp(brakeInput, 0.f, 1.f);
  const float hand = std::clamp(handBrakeInput, 0.f, 1.f);
  const float speed = forwardSpeed();

  // Direction: the gearbox changes between forward and reverse only when nearly
  // stopped; pressing against the motion brakes instead.
  if (throttle > 0.01f) {
    if (gear_ < 0) {
      if (speed > -1.f)
        gear_ = 1;
      else
        brake = std::max(brake, throttle);
    }
  } else if (throttle < -0.01f) {
    // At 5 m/s in second gear, throttle -0.5 keeps the gear and brakes at 0.5 or more. Once speed
    // is below 1 m/s the gear becomes -1 and the same input drives backwards.
    if (gear_ > 0) {
      if (speed < 1.f)
        gear_ = -1;
      else
        brake = std::max(brake, -throttle);
    }
  }
  const bool pushing = (throttle > 0.01f && gear_ > 0) || (throttle < -0.01f && gear_ < 0);

  // Engine speed from the driven wheels through the current ratio.
  float wheelRpm = 0.f;
  int driven = 0;
  for (size_t i = 0; i < wheelRefs_.size(); ++i)
    if (Wheel* w = wheelRefs_[i].get(); w && specs_[i].driven) {
      wheelRpm += w->rpm();
      ++driven;
    }
  if (driven) wheelRpm /= driven;
  const int nGears = static_cast<int>(tuning.gearRatios.size());
  // Tuning with fewer gears may have been set since the last step. The gear stays at 1 or above
  // even with an empty ratio list, where ratioOf() falls back to the final drive alone.
  if (gear_ > nGears) gear_ = std::max(nGears, 1);
  auto ratioOf = [&](int g) {
    if (g < 0) return tuning.reverseRatio * tuning.finalDrive;
    if (g >= 1 && g <= nGears) return tuning.gearRatios[g - 1] * tuning.finalDrive;
    return tuning.finalDrive;
  };
  float shaftRpm = std::abs(wheelRpm) * ratioOf(gear_);
  // The timer both spaces out shifts and cuts the torque below until the change is over.
  shiftTimer_ = std::max(shiftTimer_ - dt, 0.f);
  if (gear_ > 0 && shiftTimer_ <= 0.f) {
    if (shaftRpm > tuning.shiftUpRpm && gear_ < nGears) {
      ++gear_;
      shiftTimer_ = tuning.shiftTime;
    } else if (shaftRpm < tuning.shiftDownRpm && gear_ > 1) {
      --gear_;
      shiftTimer_ = tuning.shiftTime * 0.5f;
    }
    // The gear may just have changed, so the shaft speed is worked out again for the new ratio.
    shaftRpm = std::abs(wheelRpm) * ratioOf(gear_);
  }
  // Below idle the clutch slips and the engine holds its idle speed.
  const float rpm = std::clamp(shaftRpm, tuning.idleRpm, tuning.maxRpm);
  engineRpm_ = gear_ < 0 ? -rpm : rpm;

  float wheelTorque = 0.f;
  if (pushing && shiftTimer_ <= 0.f && shaftRpm < tuning.maxRpm) {
    const float top = (gear_ < 0 ? tuning.reverseTopSpeed : tuning.topSpeed) / 3.6f;
    // Fades torque out just short of top speed. A 90 km/h limit is 25 m/s, the band is 0.6 m/s
    // wide, and the pull starts to drop at 24.4 m/s.
    const float governor = std::clamp((top - std::abs(speed)) / (0.02f * top + 0.1f), 0.f, 1.f);
    wheelTorque = torqueAt(tuning, rpm) * std::abs(throttle) * ratioOf(gear_) *
                  tuning.drivetrainEfficiency * governor;
    if (gear_ < 0) wheelTorque = -wheelTorque;
  }

  // Steering turns towards the input at a limited rate, within the angle the speed allows.
  const float lock = steerLimitAt(speed);
  const float target = std::clamp(steer * tuning.maxSteerAngle, -lock, lock);
  const float stepDeg = tuning.steerSpeed * dt;
  // A steering speed of 60 degrees per second and a 0.02 s step allow 1.2 degrees of change per
  // step.
  steerAngle_ += std::clamp(target - steerAngle_, -stepDeg, stepDeg);

  for (size_t i = 0; i < wheelRefs_.size(); ++i) {
    Wheel* w = wheelRefs_[i].get();
    if (!w) continue;
    const WheelSpec& s = specs_[i];
    // Torque is shared evenly among the driven wheels still present; with none, the test avoids
    // dividing by zero.
    w->motorTorque = s.driven && driven ? wheelTorque / driven : 0.f;
    w->brakeTorque = brake * tuning.brakeTorque + (s.handBrake ? hand * tuning.handBrakeTorque : 0.f);
    w->steerAngle = s.steered ? steerAngle_ : 0.f;
  }

  // Air drag.
  const Vec3 v = rb->velocity();
  const float v2 = glm::dot(v, v);
  // The threshold keeps normalize() away from a zero-length velocity.
  if (v2 > 0.01f && !rb->sleeping())
    rb->addForce(-glm::normalize(v) * (0.5f * 1.2f * tuning.dragArea * v2));
}

float BusPhysicsController::steerLimitAt(float speed) const {
  float lock = tuning.maxSteerAngle;
  const float v2 = speed * speed;
  // Holds v² · tan(angle) / wheelbase to the lateral limit. Limit 4, wheelbase 6 and 10 m/s give
  // atan(0.24), about 13.5 degrees. Near standstill the full lock applies, which also avoids
  // dividing by zero.
  if (tuning.steerLateralLimit > 0.f && wheelbase_ > 0.5f && v2 > 1.f)
    lock = std::min(lock, glm::degrees(std::atan(tuning.steerLateralLimit * wheelbase_ / v2)));
  return lock;
}

void BusPhysicsController::reset() {
  if (Transform* p = transform().parent())
    if (auto* set = p->object().component<ArticulatedBus>()) {
      // resetPose() calls resetSection() on the tractor, not reset(), which would lead back here
      // without end.
      set->resetPose();
      return;
    }
  resetSection();
}

void BusPhysicsController::resetSection() {
  Transform& t = transform();
  Vec3 fwd = t.forward();
  fwd.y = 0.f;
  if (glm::length(fwd) < 1e-3f) fwd = t.up() * -1.f;  // nose straight up or down
  fwd.y = 0.f;
  if (glm::length(fwd) < 1e-3f) fwd = kForward;
  const float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
  Vec3 pos = t.position();
  RayHit hit;
  auto& world = scene().service<PhysicsWorld>();
  // The ray covers 20 m above to 40 m below the bus. On a miss the present height is kept and just
  // the lift is added.
  if (world.raycast(pos + Vec3(0, 20, 0), {0, -1, 0}, 60.f, hit, kAllLayers, false, body_.get()))
    pos.y = hit.point.y;
  pos.y += tuning.resetLift;
  t.setPositionAndRotation(pos, quatFromEuler({0, yaw, 0}));
  if (RigidBody* rb = body_.get()) {
    rb->setVelocity(Vec3(0.f));
    rb->setAngularVelocity(Vec3(0.f));
    rb->wakeUp();
  }
  steerAngle_ = 0.f;
  gear_ = 1;
}

}  // namespace vehicle
