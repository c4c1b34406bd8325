#pragma once
// Drives one bus section on raycast wheels: steering, automatic gearbox with
// reverse, brakes and hand brake. Disabling the component leaves the bus with
// throttle 0 and full brake.
#include <functional>
#include <vector>

#include "engine/component.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "vehicle/vehicle_tuning.hpp"

namespace vehicle {

class BusPhysicsController : public engine::Component {
 public:
  VehicleTuning tuning = VehicleTuning::cityBus();

  // Inputs, read every physics step.
  float steerInput = 0.f;     // -1 full left .. 1 full right
  float throttleInput = 0.f;  // -1 full reverse .. 1 full forward
  float brakeInput = 0.f;     // 0 .. 1
  float handBrakeInput = 0.f; // 0 off, 1 on

  // Runs before each step of this bus; returning false skips the step's
  // driving (the game uses it to end a run when the bus has fallen away).
  std::function<bool(BusPhysicsController&)> stepGuard;

  // Readings.
  float forwardSpeed() const;  // m/s along the bus's forward axis, negative backwards
  float currentSteerAngle() const { return steerAngle_; }  // degrees, positive right
  float maxSteerAngle() const { return tuning.maxSteerAngle; }
  // The largest wheel angle the steering gives at `speed` (m/s).
  float steerLimitAt(float speed) const;
  float wheelbase() const { return wheelbase_; }  // m, steered axle to the others
  float engineSpeed() const { return engineRpm_; }  // rpm, negative in reverse
  int gear() const { return gear_; }               // -1 reverse, 1.. forward gears
  const std::vector<engine::Wheel*>& wheels() const { return wheels_; }
  // Longitudinal tyre force of wheel i in N (0 when it has no grip or no such wheel).
  float tyreForce(size_t i) const;
  engine::RigidBody* body() const { return body_.get(); }

  // Upright and at rest where it stands (an articulated set resets as a whole).
  void reset();
  // The single-section reset, used by the articulated set.
  void resetSection();

  void onCreate() override;
  void onStart() override;
  void onEnable() override;
  void onDisable() override;
  void onPhysicsStep() override;

  // Finds the body and wheels and applies the tuning (at start; again after changes).
  void applyTuning();

 private:
  void drive(float dt);
  void holdStill();
  engine::Ref<engine::RigidBody> body_;
  std::vector<engine::Wheel*> wheels_;
  std::vector<engine::Ref<engine::Wheel>> wheelRefs_;
  std::vector<WheelSpec> specs_;
  float steerAngle_ = 0.f;
  float wheelbase_ = 0.f;
  float engineRpm_ = 0.f;
  int gear_ = 1;
  float shiftTimer_ = 0.f;
};

}  // namespace vehicle
