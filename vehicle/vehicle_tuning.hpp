#pragma once
// Per-bus tuning, stored with the bus in scene and template files. Positions are
// in the bus object's space (+Z forward, +Y up), lengths in metres.
#include <vector>

#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace vehicle {

struct WheelSpec {
  engine::Vec3 position{0.f};  // suspension mount
  bool steered = false;        // turned by the steering
  bool driven = false;         // takes engine torque
  bool handBrake = false;      // held by the hand brake
};

struct TorquePoint {
  float rpm = 0.f;
  float torque = 0.f;  // N m at full throttle
};

struct VehicleTuning {
  float mass = 12000.f;                       // kg, body and load
  engine::Vec3 dimensions{2.55f, 3.1f, 12.f};  // width, height, length of the body box
  engine::Vec3 bodyCenter{0.f, 1.95f, 0.f};   // centre of the body box
  // Centre of mass; a child named "CenterOfMass" overrides it.
  engine::Vec3 centerOfMass{0.f, 1.1f, 0.2f};
  std::vector<WheelSpec> wheels;              // in the order of the bus's wheel list
  float wheelRadius = 0.5f;
  float wheelMass = 80.f;
  float suspensionLength = 0.35f;             // travel
  float suspensionStiffness = 250000.f;       // N/m per wheel
  float suspensionDamping = 22000.f;          // N s/m per wheel
  float tyreGrip = 0.95f;                     // friction coefficient
  float maxSteerAngle = 30.f;                 // degrees at full lock
  float steerSpeed = 90.f;                    // degrees per second at the wheels
  // m/s²: at speed the wheel angle is held to what pulls the bus sideways at
  // most this hard, so a full steer at 50 km/h is a lane change, not a spin.
  // 0: no limit.
  float steerLateralLimit = 3.5f;
  // Full-throttle engine torque against engine speed; linear between points.
  std::vector<TorquePoint> torqueCurve{{600, 700}, {1000, 1100}, {1400, 1200},
                                       {1800, 1050}, {2200, 850}, {2500, 600}};
  float idleRpm = 600.f;
  float maxRpm = 2500.f;                      // fuel cut
  std::vector<float> gearRatios{3.4f, 1.9f, 1.4f, 1.0f, 0.75f};
  float reverseRatio = 3.4f;
  float finalDrive = 5.2f;
  float drivetrainEfficiency = 0.85f;
  float shiftUpRpm = 2000.f;
  float shiftDownRpm = 1000.f;
  float shiftTime = 0.3f;                     // s without drive while changing gear
  float topSpeed = 80.f;                      // km/h, forward
  float reverseTopSpeed = 15.f;               // km/h
  float brakeTorque = 9000.f;                 // N m per wheel at full brake
  float handBrakeTorque = 14000.f;            // N m per hand-brake wheel
  float dragArea = 5.6f;                      // drag coefficient times frontal area, m^2
  float resetLift = 0.4f;                     // m above the ground when reset

  // The common two-axle layout: `wheelbase` between the axles, front axle
  // steered, rear axle driven and held by the hand brake.
  static std::vector<WheelSpec> twoAxles(float frontZ, float rearZ, float track, float mountY);
  // A 12 m city bus.
  static VehicleTuning cityBus();
};

// Engine torque at `rpm` from the curve (0 outside it).
float torqueAt(const VehicleTuning& t, float rpm);

}  // namespace vehicle

namespace engine {
template <> struct Codec<vehicle::VehicleTuning> {
  static void read(vehicle::VehicleTuning& v, const Json& j, FieldReader& r);
  static Json write(const vehicle::VehicleTuning& v, FieldWriter& w);
};
}  // namespace engine
