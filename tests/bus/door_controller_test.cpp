/*
 * Checks how door leaves turn, when their movement ends and what a door request sets off. A
 * request through OnDoorOpenClose starts a named timer, and its ticks turn the listed leaves until
 * a limit ends it. Most tests call the tick methods by hand to count exact steps, while others run
 * engine frames to show that the timer does the same work. The expected numbers rest on a step of
 * one degree per tick.
 */
#include <gtest/gtest.h>

#include "bus/door_controller.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"

using namespace engine;

namespace {

// Counts the boarding call the doors send when they open.
struct CallProbe : Component {
  int calls = 0;
  void PerformCallPassengers() { ++calls; }
};

struct DoorTest : ::testing::Test {
  Scene* scene = nullptr;
  SceneObject* bus = nullptr;
  DoorController* doors = nullptr;
  CallProbe* probe = nullptr;

  void SetUp() override {
    Engine::get().reset();
    // The doors' call is received under this operation name. The probe sits on the bus object
    // itself, next to the controller.
    Engine::get().registry().type<CallProbe>("CallProbe").op("PerformCallPassengers",
                                                             &CallProbe::PerformCallPassengers);
    Engine::get().scenes().setActive(std::make_unique<Scene>("doors"));
    scene = Engine::get().activeScene();
    bus = &scene->createObject("Bus");
    doors = &bus->addComponent<DoorController>();
    probe = &bus->addComponent<CallProbe>();
  }
  void TearDown() override { Engine::get().reset(); }

  // Adds a leaf under the bus and to the controller's list. The name matters: "01" leaves open
  // towards negative yaw and "02" leaves towards positive yaw.
  Transform& leaf(const std::string& name, float yaw = 0.f) {
    auto& o = scene->createObject(name, &bus->transform());
    o.transform().setLocalEulerAngles({0.f, yaw, 0.f});
    doors->listOfDoors.push_back(&o.transform());
    return o.transform();
  }
  // Ticks by hand until the movement's timer is gone; -1 if it never ends.
  int ticksToFinish(bool opening, int limit = 400) {
    const char* name = opening ? "OpenDoor" : "CloseDoor";
    // Needs a request beforehand, so that a timer is pending; otherwise it would report 1 at once.
    // The limit keeps a movement that never ends from hanging the test.
    for (int n = 1; n <= limit; ++n) {
      opening ? doors->OpenDoor() : doors->CloseDoor();
      if (!doors->timerPending(name)) return n;
    }
    return -1;
  }
};

// Reads the angle through the controller's own function, so that tests compare in the range it
// works in: a leaf turned by -86 degrees reads as 274.
float yawOf(const Transform& t) { return DoorController::leafYaw(t); }

}  // namespace

TEST_F(DoorTest, SingleLeafTicksAndLimitsByNameAndDirection) {
  struct Case {
    const char* name;
    float startYaw;
    bool open;
    int ticks;
    float endYaw;
  };
  const Case cases[] = {
      {"Door02", 0.f, true, 86, 86.f},    // opens towards positive yaw, passes 85 by one step
      {"Door01", 0.f, true, 86, 274.f},   // opens towards negative yaw: 0 → 359 → ... → 274
      {"Door02", 85.2f, false, 85, 0.f},  // snaps to exactly 0 once below 0.5
      {"Door01", 274.f, false, 87, 0.f},  // turns forward through 360 and snaps on the way to 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.open ? " open" : " close") + " from " + std::to_string(c.startYaw));
    // Empties the list so that the leaf of the previous case neither turns nor ends this movement.
    // Its object stays in the scene, which does no harm because the doors work from the list.
    doors->listOfDoors.clear();
    Transform& t = leaf(c.name, c.startYaw);
    doors->OnDoorOpenClose(c.open);
    EXPECT_EQ(ticksToFinish(c.open), c.ticks);
    EXPECT_NEAR(yawOf(t), c.endYaw, 1e-3f);
  }
}

TEST_F(DoorTest, PairOpensAndClosesIn86TicksEach) {
  Transform& a = leaf("FrontDoor01");
  Transform& b = leaf("FrontDoor02");
  doors->OnDoorOpenClose(true);
  EXPECT_TRUE(doors->doorOpened);
  EXPECT_EQ(ticksToFinish(true), 86);
  EXPECT_NEAR(yawOf(a), 274.f, 1e-3f);
  EXPECT_NEAR(yawOf(b), 86.f, 1e-3f);

  doors->OnDoorOpenClose(false);
  EXPECT_FALSE(doors->doorOpened);
  // A lone "01" leaf needs 87 ticks to close from 274, yet the pair stops at 86, when the "02"
  // leaf has come down from 86 to 0.
  EXPECT_EQ(ticksToFinish(false), 86);
  EXPECT_NEAR(yawOf(b), 0.f, 1e-3f);
  // After 86 steps from 274 the leaf has come to a full turn, so fmod lets 360 count as 0.
  EXPECT_NEAR(std::fmod(yawOf(a), 360.f), 0.f, 1e-3f);
}

TEST_F(DoorTest, ReversingMidwayTurnsBackFromWhereTheLeavesAre) {
  Transform& a = leaf("Door01");
  Transform& b = leaf("Door02");
  doors->OnDoorOpenClose(true);
  // Forty steps bring the "02" leaf to 40 and the "01" leaf to 320, so both are 40 degrees from
  // closed.
  for (int i = 0; i < 40; ++i) doors->OpenDoor();
  EXPECT_TRUE(doors->timerPending("OpenDoor"));
  doors->OnDoorOpenClose(false);
  EXPECT_FALSE(doors->timerPending("OpenDoor"));  // the request stops the opening
  EXPECT_EQ(ticksToFinish(false), 40);            // halfway open closes in half the time
  EXPECT_NEAR(yawOf(b), 0.f, 1e-3f);
  EXPECT_NEAR(yawOf(a), 0.f, 1e-3f);
}

TEST_F(DoorTest, TimerDrivesTheMovementAndEveryOpenRequestCallsPassengers) {
  Transform& b = leaf("Door02");
  doors->OnDoorOpenClose(true);
  EXPECT_EQ(probe->calls, 1);
  // The opening needs 86 ticks, and 120 frames leave room to spare. Nothing calls OpenDoor by hand
  // here.
  for (int i = 0; i < 120; ++i) Engine::get().frame(1.0 / 50.0);  // 2.4 s
  EXPECT_FALSE(doors->timerPending("OpenDoor"));
  EXPECT_NEAR(yawOf(b), 86.f, 1e-3f);

  // Already open: one more step, and the call goes out again.
  doors->OnDoorOpenClose(true);
  EXPECT_EQ(probe->calls, 2);
  Engine::get().frame(1.0 / 50.0);
  EXPECT_FALSE(doors->timerPending("OpenDoor"));
  // The leaf turns before its limit is checked, so a repeated open request moves it one degree
  // further, from 86 to 87.
  EXPECT_NEAR(yawOf(b), 87.f, 1e-3f);

  doors->OnDoorOpenClose(false);
  EXPECT_EQ(probe->calls, 2);
}

TEST_F(DoorTest, EmptyLeafListKeepsTickingUntilTheNextRequest) {
  doors->OnDoorOpenClose(true);
  for (int i = 0; i < 10; ++i) Engine::get().frame(1.0 / 50.0);
  // The end of a movement is found on a leaf, so with no leaves nothing stops the timer. A new
  // request does, and starts the timer of the other direction.
  EXPECT_TRUE(doors->timerPending("OpenDoor"));
  doors->OnDoorOpenClose(false);
  EXPECT_FALSE(doors->timerPending("OpenDoor"));
  EXPECT_TRUE(doors->timerPending("CloseDoor"));
}
