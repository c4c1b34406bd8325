#pragma once
// One AI car: drives along the waypoint graph on wheel physics, turning its
// whole body towards its target; decides every 5 s whether to drive or brake
// (red light, a car or the bus ahead) and which branch to take at a reached
// waypoint.
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class MeshRenderer;
class RigidBody;
class Transform;
class Wheel;
}  // namespace engine
class Waypoint;
class TraficLightController;

class TrafficSystemVehicle : public engine::Component {
 public:
  // Set with the car.
  std::vector<engine::Transform*> listOfWheels;  // visible wheel meshes
  engine::Ref<Waypoint> nextWaypoint;
  float arrivalDistance = 0.f;
  float maxSpeed = 50.f;
  float motorTorque = 1.f;
  float rotationSpeed = 1.f;
  engine::Ref<engine::MeshRenderer> mesheRenderer;

  // Run state.
  engine::Ref<TrafficSystemVehicle> crashingVehicle;
  engine::Ref<TraficLightController> traficLightController;
  std::vector<engine::Wheel*> listOfWheelColliders;
  engine::Ref<engine::RigidBody> localRigidbody;

  static constexpr float kDecisionSeconds = 5.f;
  static constexpr float kBrakeTorque = 30.f;
  // A car no camera sees still turns, at this lower rate, so that it keeps to its
  // road instead of rolling straight on into the blocks.
  static constexpr float kUnseenSteerSeconds = 0.5f;
  static constexpr float kSteerDeadZone = 1.f;  // m from the target, on the ground
  // Decision steps face to face with a standing bus, or a car waiting for it,
  // before the car turns back.
  static constexpr int kGiveWaySteps = 3;

  void onCreate() override;
  void onStart() override;
  void onLateFrame() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerLeave(engine::Collider& other) override;

  void UpdateCar();
  bool IsTrafficLightGreen() const;
  void RotateWheels();
  void CheckArrival();
  void ChangeNextWaypoint();
  void BrakeCar();
  void SetTrafficLight(TraficLightController* light);

  // The bus is put down at a stop: cars standing where it lands, or touching it,
  // back away along their lane until they are clear of it.
  static void MakeRoomFor(engine::Transform& bus);

  // The bus stands in the detection volume: the car waits as it waits for a car.
  bool busAhead() const;
  // Its brakes are on (its brake lights show).
  bool braked() const;
  // No onward link anywhere near: the car stays braked where it is.
  bool stranded() const { return stranded_; }

 private:
  void steer(float factor);
  // Both cars wait for each other (they face each other across a junction): the
  // one that comes first by name drives on, so the pair never locks.
  bool yieldsTo(const TrafficSystemVehicle& other) const;
  // A waypoint with no onward link: the car turns round onto the nearest lane
  // heading back the way it came.
  Waypoint* turnRoundFrom(const Waypoint& deadEnd) const;
  // A standing bus in the detection volume, facing the car.
  bool busFacesIt() const;
  // `other` waits for this car and faces it.
  bool faces(const TrafficSystemVehicle& other) const;
  // The nearest waypoint behind the car on a lane heading back.
  Waypoint* wayBack() const;

  std::vector<engine::Ref<engine::Collider>> busInside_;
  float unseenTime_ = 0.f;
  bool stranded_ = false;
  int facedSteps_ = 0;
};
