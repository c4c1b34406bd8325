#pragma once
// Beside each bus stop: fills the stop with waiting passengers when the bus
// comes near and removes them once it has gone.
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
class Transform;
struct ObjectTemplate;
}  // namespace engine

class PassengerSpawner : public engine::Component {
 public:
  // Passengers called aboard that have not sat down yet, over all stops.
  static int passengersCount;

  std::vector<std::shared_ptr<const engine::ObjectTemplate>> listOfPrefabPassengers;  // used in turn
  std::vector<engine::Transform*> listOfPassengersSpawnPoints;  // element 0 always gets one
  bool dontNeedToSpawn = false;  // this stop's passengers exist
  int prefabIndex = 0;

  void onStart() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerLeave(engine::Collider& other) override;

  void SpawnPassengers();
  void SetPassengerWaypoints(engine::SceneObject& busCollider);

 private:
  void removePassengers();
  // The bus's colliders now inside: a long bus keeps its stop populated until
  // its last collider has left.
  std::vector<engine::Ref<engine::Collider>> playersInside_;
};
