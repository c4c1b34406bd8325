/*
 * Fills a bus stop with passengers when the first collider tagged "Player" enters the trigger and
 * destroys them when the last one leaves. The stop is the parent of this object's transform:
 * passengers are parented there and later found again as PassengerController components below it.
 * Entry spawns first and hands out path points second, because the points are written into the
 * controllers that exist by then. Leaving also takes called but unseated passengers out of the
 * shared passengersCount.
 */
#include "play/passenger_spawner.hpp"

#include <algorithm>
#include <string>

#include "engine/physics/collider.hpp"
#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"

int PassengerSpawner::passengersCount = 0;

void PassengerSpawner::onStart() {
  // The draw is reduced to a template index: with 3 templates, 500 gives index 2. The emptiness
  // test prevents a modulo by zero.
  if (!listOfPrefabPassengers.empty())
    prefabIndex = engine::Random::shared().range(0, 1000) % static_cast<int>(listOfPrefabPassengers.size());
}

void PassengerSpawner::onTriggerEnter(engine::Collider& other) {
  if (other.tag() != "Player") return;
  // Dead handles and an earlier entry of this collider go first, so it is listed once and one
  // leave event removes it.
  playersInside_.erase(std::remove_if(playersInside_.begin(), playersInside_.end(),
                                      [&](const engine::Ref<engine::Collider>& c) { return !c || c == &other; }),
                       playersInside_.end());
  playersInside_.emplace_back(&other);
  if (dontNeedToSpawn) return;
  dontNeedToSpawn = true;
  SpawnPassengers();
  SetPassengerWaypoints(other.object());
}

void PassengerSpawner::onTriggerLeave(engine::Collider& other) {
  if (other.tag() != "Player") return;
  // Purging dead handles here too keeps a collider destroyed inside the volume from counting as
  // present.
  playersInside_.erase(std::remove_if(playersInside_.begin(), playersInside_.end(),
                                      [&](const engine::Ref<engine::Collider>& c) { return !c || c == &other; }),
                       playersInside_.end());
  if (!playersInside_.empty()) return;
  removePassengers();
  dontNeedToSpawn = false;
}

void PassengerSpawner::SpawnPassengers() {
  engine::Transform* stop = transform().parent();
  const int templates = static_cast<int>(listOfPrefabPassengers.size());
  if (templates == 0) return;
  for (size_t i = 0; i < listOfPassengersSpawnPoints.size(); ++i) {
    engine::Transform* point = listOfPassengersSpawnPoints[i];
    // Point 0 needs no draw; the others are filled when the draw is even. A null point stays
    // empty, even at index 0.
    const bool place = i == 0 || engine::Random::shared().range(0, 1000) % 2 == 0;
    if (place && point) {
      const auto& tpl = listOfPrefabPassengers[static_cast<size_t>(prefabIndex % templates)];
      if (tpl) {
        engine::SceneObject& p = engine::instantiate(scene(), *tpl);
        p.transform().setPositionAndRotation(point->position(), point->rotation());
        p.transform().setParent(stop, true);
      }
    }
    // Moves on even when the point stays empty: with 3 templates and a start at 2, points 0, 1 and
    // 2 are assigned templates 2, 0 and 1.
    prefabIndex = (prefabIndex + 1) % templates;
  }
}

void PassengerSpawner::SetPassengerWaypoints(engine::SceneObject& busCollider) {
  engine::Transform* stop = transform().parent();
  engine::Transform* up = busCollider.transform().parent();
  engine::Transform* holder = up ? up->parent() : nullptr;
  engine::Transform* group = holder ? holder->findChild("PassengerWaypoints") : nullptr;
  if (!stop || !group) return;
  for (PassengerController* p : stop->object().componentsInChildren<PassengerController>()) {
    if (p->listOfWaypoints.size() < PassengerController::kPathPoints)
      p->listOfWaypoints.resize(PassengerController::kPathPoints);
    for (int k = 0; k < PassengerController::kPathPoints; ++k) {
      // Names count from 1, so slot 0 takes "Waypoint01" and slot 3 "Waypoint04"; a missing child
      // leaves its slot empty.
      engine::Transform* w = group->findChild("Waypoint0" + std::to_string(k + 1));
      p->listOfWaypoints[static_cast<size_t>(k)] = w ? &w->object() : nullptr;
    }
  }
}

void PassengerSpawner::removePassengers() {
  engine::Transform* stop = transform().parent();
  if (!stop) return;
  int called = 0;
  for (PassengerController* p : stop->object().componentsInChildren<PassengerController>()) {
    // Tested before the destroy call below, so a passenger whose object was already destroyed is
    // not subtracted.
    if (p->walking && !p->seat && !p->object().destroyed()) ++called;
    scene().destroy(p->object());
  }
  // Walkers that never reach a seat must not hold the boarding open.
  if (called > 0) {
    // A count of 5 with 2 walkers removed becomes 3 and boarding goes on; 2 with 2 removed becomes
    // 0 and boarding is abandoned. The clamp keeps the shared count from going negative.
    passengersCount = std::max(0, passengersCount - called);
    if (passengersCount == 0) GameController::abandonBoarding();
  }
}
