#pragma once
// One passenger: waits at its stop, walks the bus's four path points when
// called, climbs the steps and is replaced by a seated figure on the next seat.
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
class Transform;
struct ObjectTemplate;
}  // namespace engine
class PassengerAnimator;

class PassengerController : public engine::Component {
 public:
  // Number of the next seat to fill (from 1), shared by all passengers.
  static int CURRENT_SEAT;
  // The place of seat `n` among a bus's seats ("Seat01", "Seat02", …); past the last
  // seat the count starts again from the first. Null when the bus has no seats.
  static engine::Transform* seatPlace(engine::Transform& seats, int n);

  engine::Ref<PassengerAnimator> animator;
  std::shared_ptr<const engine::ObjectTemplate> prefabSeatPassenger;  // its objects are tagged "Seat"
  bool seat = false;          // reached the last path point
  float walkingStairs = 0.f;  // 0 level walking, 1 climbing
  float walkingSpeed = 1.f;   // units per second
  float lookAtSpeed = 1.f;    // turning interpolation per second
  // The bus's path points, filled when the passenger is spawned.
  std::vector<engine::Ref<engine::SceneObject>> listOfWaypoints =
      std::vector<engine::Ref<engine::SceneObject>>(kPathPoints);
  int waypointIndex = 0;
  bool walking = false;

  static constexpr int kPathPoints = 4;

  void onPhysicsStep() override;

  void StartWalk();
  void SetNextWaypointIndex(int nextWaypointIndex);
  void SeatPassenger();
  void releaseBus();
  void LookAt();
  void Walk();
};
