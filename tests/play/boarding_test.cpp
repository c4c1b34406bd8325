/*
 * Drives boarding from the call at the bus to the last passenger taking a seat, by calling the
 * components' methods directly with no engine frames in between. CallPassengers picks a stop and
 * sets its passengers walking, path volumes move a passenger's waypointIndex on, and the final
 * index seats the walker and counts it off. When the last one is counted off, the bus is released
 * and the stop marked as done. The lock, the passenger count and the seat number are static
 * members shared between the classes, so the order of calls and whatever an earlier case left
 * behind both matter.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "play/call_passengers.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "play/passenger_waypoint.hpp"
#include "play/play_registration.hpp"
#include "road/road_registration.hpp"
#include "road/bus_stop.hpp"

using namespace engine;

namespace {

// Neither the bus nor the stops are moved after creation, so a passenger's coordinates give its
// distance from the bus directly: {4, 0, 0} is 4 units away.
struct BoardingTest : ::testing::Test {
  Scene* scene = nullptr;
  SceneObject* bus = nullptr;
  CallPassengers* caller = nullptr;
  GameController* game = nullptr;

  void SetUp() override {
    Engine::get().reset();
    registerEngineComponents(Engine::get().registry());
    registerRoadComponents(Engine::get().registry());
    registerPlayComponents(Engine::get().registry());
    Engine::get().scenes().setActive(std::make_unique<Scene>("boarding"));
    scene = Engine::get().activeScene();
    game = &scene->createObject("GameController").addComponent<GameController>();
    bus = &scene->createObject("Bus");
    caller = &bus->addComponent<CallPassengers>();
  }
  void TearDown() override { Engine::get().reset(); }

  // Keeps both signs and stopHere in step with `marked`. One sign is handed over through stopSign,
  // the other is known by its name alone, so it has to be created under kUpStopSignName.
  BusStop& stop(const std::string& name, bool marked) {
    auto& o = scene->createObject(name);
    auto& s = o.addComponent<BusStop>();
    auto& sign = scene->createObject("Sign", &o.transform());
    auto& up = scene->createObject(BusStop::kUpStopSignName, &o.transform());
    up.setActive(marked);
    sign.setActive(marked);
    s.stopSign = &sign;
    s.stopHere = marked;
    return s;
  }
  // Being a child of the stop is what makes a passenger belong to it; walkingIn searches the same
  // subtree. The position is set in world space, so it does not depend on where the stop stands.
  PassengerController& passenger(BusStop& s, Vec3 at) {
    auto& o = scene->createObject("Passenger", &s.transform());
    o.transform().setPosition(at);
    return o.addComponent<PassengerController>();
  }
  // Adds the walking flags as 0 or 1. Passengers that are seated or still waiting stay in the
  // subtree but add nothing.
  int walkingIn(BusStop& s) {
    int n = 0;
    for (auto* p : s.object().componentsInChildren<PassengerController>()) n += p->walking;
    return n;
  }
};

}  // namespace

// The nearest unseated passenger is found first and only then is its stop checked. With an
// unmarked stop at 5 and a marked one at 8, nobody is called: the search does not fall back to the
// farther stop. The reach of 20 is exclusive, so 20 is out and 19.99 is in.
TEST_F(BoardingTest, NearestUnseatedPassengerPicksTheStopWithinReach) {
  struct Case {
    const char* what;
    float distA;
    bool markedA;
    float distB;
    bool markedB;
    bool seatedA;
    int expectA, expectB;  // walkers called at each stop
  };
  const Case cases[] = {
      {"exactly at the reach is out", 20.f, true, 50.f, true, false, 0, 0},
      {"just inside the reach is called", 19.99f, true, 50.f, true, false, 1, 0},
      {"the nearer stop wins", 10.f, true, 6.f, true, false, 0, 1},
      {"nearest stop not in the mission: nothing", 5.f, false, 8.f, true, false, 0, 0},
      {"a seated passenger is passed over", 3.f, true, 8.f, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp once for this test. Running it again resets the engine
    // and builds a new scene, so the stops and passengers must be created after it, inside the
    // loop.
    SetUp();
    BusStop& a = stop("A", c.markedA);
    BusStop& b = stop("B", c.markedB);
    // A's passenger lies along X and B's along Z, so each distance is a single coordinate and the
    // two never coincide.
    passenger(a, {c.distA, 0.f, 0.f}).seat = c.seatedA;
    passenger(b, {0.f, 0.f, c.distB});
    caller->PerformCallPassengers();
    EXPECT_EQ(walkingIn(a), c.expectA);
    EXPECT_EQ(walkingIn(b), c.expectB);
    // The bus locks exactly when somebody was called; a call that finds no one must leave it free
    // to drive.
    EXPECT_EQ(GameController::isBusLocked, c.expectA + c.expectB > 0);
    EXPECT_EQ(PassengerSpawner::passengersCount, c.expectA + c.expectB);
    TearDown();
    // These are statics, cleared by hand between cases: a lock left on would make the next case's
    // call do nothing.
    GameController::isBusLocked = false;
    PassengerSpawner::passengersCount = 0;
  }
}

// Reach decides which stop is called, not who walks. The passenger at 4 selects the stop, the one
// at 30 walks along with it, and the seated one is left out, which gives 2.
TEST_F(BoardingTest, CallsEveryWaitingPassengerOfTheStopOnceWhileLocked) {
  BusStop& s = stop("A", true);
  passenger(s, {4.f, 0.f, 0.f});
  passenger(s, {30.f, 0.f, 0.f});  // out of reach itself, but of the called stop
  passenger(s, {6.f, 0.f, 0.f}).seat = true;
  caller->PerformCallPassengers();
  EXPECT_TRUE(GameController::isBusLocked);
  EXPECT_EQ(walkingIn(s), 2);
  EXPECT_EQ(PassengerSpawner::passengersCount, 2);

  passenger(s, {5.f, 0.f, 0.f});  // arrives while boarding: a second door opening changes nothing
  caller->PerformCallPassengers();
  EXPECT_EQ(walkingIn(s), 2);
  EXPECT_EQ(PassengerSpawner::passengersCount, 2);
}

// Index 2 starts the stairs animation, 3 ends it and 4 seats the passenger. With two walkers the
// count goes 2, 1, 0, and only the step to 0 unlocks the bus, clears stopHere, sets stopDone,
// hides the up sign and lowers the stops left from 3 to 2.
TEST_F(BoardingTest, StopIsServedOnlyWhenTheLastPassengerSitsAndOnlyOnce) {
  BusStop& s = stop("A", true);
  auto& first = passenger(s, {4.f, 0.f, 0.f});
  auto& second = passenger(s, {5.f, 0.f, 0.f});
  GameController::totalStopPointsCount = 3;
  caller->PerformCallPassengers();
  ASSERT_EQ(PassengerSpawner::passengersCount, 2);

  first.SetNextWaypointIndex(2);
  EXPECT_FLOAT_EQ(first.walkingStairs, 1.f);
  first.SetNextWaypointIndex(3);
  EXPECT_FLOAT_EQ(first.walkingStairs, 0.f);
  first.SetNextWaypointIndex(4);
  EXPECT_TRUE(first.seat);
  EXPECT_EQ(PassengerSpawner::passengersCount, 1);
  EXPECT_EQ(PassengerController::CURRENT_SEAT, 2);
  EXPECT_TRUE(GameController::isBusLocked);  // still one to come
  EXPECT_TRUE(s.stopHere);

  // A passenger already seated must not be counted again. Otherwise the count would drop from 1 to
  // 0 here and the bus would be released while the second passenger is still walking.
  first.SetNextWaypointIndex(4);  // crosses the last volume again before it is gone
  EXPECT_EQ(PassengerSpawner::passengersCount, 1);
  EXPECT_EQ(PassengerController::CURRENT_SEAT, 2);

  second.SetNextWaypointIndex(4);
  EXPECT_EQ(PassengerSpawner::passengersCount, 0);
  EXPECT_FALSE(GameController::isBusLocked);
  EXPECT_FALSE(s.stopHere);
  EXPECT_TRUE(s.stopDone);
  EXPECT_FALSE(s.transform().findChild(BusStop::kUpStopSignName)->object().activeSelf());
  EXPECT_EQ(GameController::totalStopPointsCount, 2);

  // Seating only queues the walkers for destruction, so both objects can still be reached here.
  // The Refs turn false once flushDestroyed has removed them.
  Ref<SceneObject> a(&first.object()), b(&second.object());
  scene->flushDestroyed();
  EXPECT_FALSE(a);  // walkers are replaced by seated figures
  EXPECT_FALSE(b);
}

// The collider sits on a child of the passenger, so the volume has to look up the hierarchy for
// the controller. The tag is read from the collider's own object: the same body is ignored as
// Untagged and accepted as Passenger.
TEST_F(BoardingTest, PathVolumesOnlyStepPassengers) {
  auto& volume = scene->createObject("Waypoint02");
  volume.addComponent<PassengerWaypoint>().nextIndex = 2;
  BusStop& s = stop("A", true);
  auto& p = passenger(s, {1.f, 0.f, 0.f});
  auto& body = scene->createObject("Body", &p.transform());
  auto& col = body.addComponent<SphereCollider>();
  col.isTrigger = false;

  body.setTag("Untagged");
  volume.component<PassengerWaypoint>()->onTriggerEnter(col);
  EXPECT_EQ(p.waypointIndex, 0);
  body.setTag("Passenger");
  volume.component<PassengerWaypoint>()->onTriggerEnter(col);
  EXPECT_EQ(p.waypointIndex, 2);
  EXPECT_FLOAT_EQ(p.walkingStairs, 1.f);
}

// The turn comes before the move in each step, and the walker moves along its new facing rather
// than straight at the point. The path is therefore an arc: 200 steps of 0.02 add up to 4 units
// walked, but the walker ends less than 3.95 from its start.
TEST_F(BoardingTest, WalkerTurnsTowardsItsPointAndMovesAlongItsFacing) {
  BusStop& s = stop("A", true);
  auto& p = passenger(s, {0.f, 0.f, 0.f});
  auto& point = scene->createObject("Waypoint01");
  point.transform().setPosition({10.f, 0.f, 0.f});  // to the right; the passenger faces +Z
  p.listOfWaypoints[0] = &point;
  p.walking = true;
  p.lookAtSpeed = 5.f;
  float walked = 0.f;
  for (int i = 0; i < 200; ++i) {  // 4 s at 1 unit/s
    const Vec3 before = p.transform().position();
    p.onPhysicsStep();
    const Vec3 step = p.transform().position() - before;
    walked += glm::length(step);
    // Each step goes along the facing it has after turning.
    EXPECT_GT(glm::dot(glm::normalize(step), p.transform().forward()), 0.9999f);
  }
  EXPECT_NEAR(walked, 4.f, 1e-3f);
  const Vec3 at = p.transform().position();
  EXPECT_LT(glm::length(at), 4.f - 0.05f);  // a curve, not a straight line
  EXPECT_GT(at.x, 2.5f);                    // round to the right
  EXPECT_GT(glm::dot(p.transform().forward(), Vec3(1.f, 0.f, 0.f)), 0.99f);

  // The exact comparison is meant: with no point left the rotation must not be touched at all, not
  // even by a tiny turn.
  p.waypointIndex = 4;  // past the last point nothing turns
  const Quat before = p.transform().rotation();
  p.onPhysicsStep();
  EXPECT_EQ(p.transform().rotation(), before);
}

// Boarding passengers fill the seats in turn, two-digit names and all, and start again
// from the first once the bus is full.
TEST_F(BoardingTest, EveryBoardingPassengerFindsASeat) {
  // Seats are looked up by number below this object, and numbers past the last seat wrap round:
  // with 44 seats, 45 gives 45 - 44 = 1 and 50 gives 6. Without any seats the result is null,
  // which a caller has to expect.
  auto& seats = scene->createObject("PassengerSeat", &bus->transform());
  char name[16];
  for (int k = 1; k <= 44; ++k) {
    std::snprintf(name, sizeof name, "Seat%02d", k);
    scene->createObject(name, &seats.transform());
  }
  for (int n = 1; n <= 44; ++n) {
    std::snprintf(name, sizeof name, "Seat%02d", n);
    Transform* place = PassengerController::seatPlace(seats.transform(), n);
    ASSERT_NE(place, nullptr) << n;
    EXPECT_EQ(place->object().name(), name);
  }
  EXPECT_EQ(PassengerController::seatPlace(seats.transform(), 45)->object().name(), "Seat01");
  EXPECT_EQ(PassengerController::seatPlace(seats.transform(), 50)->object().name(), "Seat06");
  auto& empty = scene->createObject("NoSeats");
  EXPECT_EQ(PassengerController::seatPlace(empty.transform(), 1), nullptr);
}
