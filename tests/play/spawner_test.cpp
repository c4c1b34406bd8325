/*
 * Checks how a bus stop is filled with passengers when the player's bus arrives and emptied when
 * it leaves. The fixture builds a stop with a spawner, six spawn points and a walker template,
 * plus a bus with the path points its passengers will follow. The tests call the spawner's enter
 * and leave handlers directly with the bus's colliders and run no frames, so removed passengers
 * are flushed by hand before they are counted. Boarding state lives in static members of
 * GameController and PassengerSpawner, which the tests set and read directly.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "play/play_registration.hpp"
#include "road/bus_stop.hpp"
#include "road/road_registration.hpp"

using namespace engine;

namespace {

// The raw pointers refer to objects owned by the active scene and are valid only until TearDown
// resets the engine.
struct SpawnerTest : ::testing::Test {
  Scene* scene = nullptr;
  SceneObject* stop = nullptr;
  PassengerSpawner* spawner = nullptr;
  BoxCollider* busCollider = nullptr;

  void SetUp() override {
    Engine::get().reset();
    auto& r = Engine::get().registry();
    registerEngineComponents(r);
    registerRoadComponents(r);
    registerPlayComponents(r);
    Engine::get().scenes().setActive(std::make_unique<Scene>("spawn"));
    scene = Engine::get().activeScene();
    scene->createObject("GameController").addComponent<GameController>();

    stop = &scene->createObject("Stop");
    auto& busStop = stop->addComponent<BusStop>();
    busStop.stopHere = true;
    busStop.stopSign = &scene->createObject("Sign", &stop->transform());
    auto& area = scene->createObject("PassengerSpawner", &stop->transform());
    spawner = &area.addComponent<PassengerSpawner>();
    auto& tplRoot = scene->createObject("Walker");
    tplRoot.addComponent<PassengerController>();
    spawner->listOfPrefabPassengers = {makeTemplate(tplRoot, "Walker")};
    // The walker served only as the source for the template. It is removed at once so that it does
    // not remain in the scene as a passenger.
    scene->destroyNow(tplRoot);
    for (int i = 0; i < 6; ++i) {
      auto& p = scene->createObject("Spawn" + std::to_string(i), &stop->transform());
      // Points stand 1 m apart along x at z = 3, so point 0 is at (0, 0, 3), where the first
      // passenger is expected.
      p.transform().setPosition({float(i), 0.f, 3.f});
      spawner->listOfPassengersSpawnPoints.push_back(&p.transform());
    }

    // The bus: its collider's parent's parent holds the path points.
    auto& bus = scene->createObject("Bus");
    auto& group = scene->createObject("PassengerWaypoints", &bus.transform());
    for (int k = 1; k <= 4; ++k) scene->createObject("Waypoint0" + std::to_string(k), &group.transform());
    auto& body = scene->createObject("Body", &bus.transform());
    auto& shape = scene->createObject("Shape", &body.transform());
    shape.setTag("Player");
    busCollider = &shape.addComponent<BoxCollider>();
  }
  void TearDown() override { Engine::get().reset(); }

  // Finds passengers by their place under the stop, so it relies on the spawner parenting them
  // there.
  std::vector<PassengerController*> waiting() { return stop->componentsInChildren<PassengerController>(); }
};

}  // namespace

TEST_F(SpawnerTest, BusArrivalFillsTheStopOnceAndItsDepartureEmptiesIt) {
  spawner->onTriggerEnter(*busCollider);
  auto first = waiting();
  ASSERT_GE(first.size(), 1u);  // spawn point 0 always gets one
  ASSERT_LE(first.size(), 6u);
  for (auto* p : first) {
    EXPECT_EQ(p->transform().parent(), &stop->transform());
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(p->listOfWaypoints[static_cast<size_t>(k)]->name(), "Waypoint0" + std::to_string(k + 1));
  }
  EXPECT_NEAR(glm::distance(first[0]->transform().position(), Vec3(0.f, 0.f, 3.f)), 0.f, 1e-5f);

  spawner->onTriggerEnter(*busCollider);  // already populated
  EXPECT_EQ(waiting().size(), first.size());

  busCollider->object().setTag("NPC");
  spawner->onTriggerLeave(*busCollider);  // only the player's bus counts
  EXPECT_EQ(waiting().size(), first.size());
  busCollider->object().setTag("Player");
  spawner->onTriggerLeave(*busCollider);
  // Clears queued removals first, so the count shows what really remains.
  scene->flushDestroyed();
  EXPECT_TRUE(waiting().empty());
  EXPECT_FALSE(spawner->dontNeedToSpawn);

  spawner->onTriggerEnter(*busCollider);  // coming back respawns
  EXPECT_GE(waiting().size(), 1u);
}

TEST_F(SpawnerTest, DrivingOffMidBoardingEndsTheBoardingWithoutServingTheStop) {
  // A known value to compare with afterwards: it must still be 2, since driving off does not count
  // as serving the stop.
  GameController::totalStopPointsCount = 2;
  spawner->onTriggerEnter(*busCollider);
  GameController::LockBus();
  for (auto* p : waiting()) {
    // Puts every passenger into the boarding state by hand, raising the shared count once for each
    // walker, so the departure has a count to clear as well as a lock to release.
    ++PassengerSpawner::passengersCount;
    p->StartWalk();
  }
  spawner->onTriggerLeave(*busCollider);
  EXPECT_EQ(PassengerSpawner::passengersCount, 0);
  EXPECT_FALSE(GameController::isBusLocked);  // the doors work again at the next stop
  EXPECT_EQ(GameController::totalStopPointsCount, 2);
  EXPECT_TRUE(stop->component<BusStop>()->stopHere);
}

TEST_F(SpawnerTest, AnArticulatedBusEmptiesTheStopOnlyWhenItsLastColliderLeaves) {
  // Hung under the same Body as the first shape, so its parent's parent is also the bus and leads
  // to the same path points.
  auto& trailer = scene->createObject("TrailerShape", &busCollider->transform().parent()->object().transform());
  trailer.setTag("Player");
  auto& trailerCollider = trailer.addComponent<BoxCollider>();
  spawner->onTriggerEnter(*busCollider);
  spawner->onTriggerEnter(trailerCollider);
  const size_t spawned = waiting().size();
  ASSERT_GE(spawned, 1u);

  spawner->onTriggerLeave(*busCollider);  // the tractor is out, the trailer still inside
  // Flushing here gives the check below its force: passengers wrongly marked for removal would
  // otherwise still be counted as present.
  scene->flushDestroyed();
  EXPECT_EQ(waiting().size(), spawned);
  EXPECT_TRUE(spawner->dontNeedToSpawn);

  spawner->onTriggerLeave(trailerCollider);
  scene->flushDestroyed();
  EXPECT_TRUE(waiting().empty());
  EXPECT_FALSE(spawner->dontNeedToSpawn);
}
