// The autopilot's reading of the road on a straight route north: where a light
// or a car makes it hold the bus's front, and the red lights and car contacts
// it counts from the bus's real pose and the physics.
#include <gtest/gtest.h>

#include <memory>

#include "app/autopilot_driver.hpp"
#include "app/autopilot_road.hpp"
#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "play/play_registration.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/road_registration.hpp"

using namespace engine;
using Status = TraficLightController::TraficLightStatus;

namespace {

struct RoadSenseTest : ::testing::Test {
  Scene* scene = nullptr;
  RouteFollower route;
  BusOutline bus{6.f, 1.3f};
  RoadSense sense;

  void SetUp() override {
    Engine::get().reset();
    registerEngineComponents(Engine::get().registry());
    registerRoadComponents(Engine::get().registry());
    registerPlayComponents(Engine::get().registry());
    Engine::get().scenes().setActive(std::make_unique<Scene>("road"));
    scene = Engine::get().activeScene();
    route.setRoute({{0.f, 0.f, 0.f}, {0.f, 0.f, 100.f}, {0.f, 0.f, 200.f}}, Vec3(0.f));
  }
  void TearDown() override { Engine::get().reset(); }

  // A light whose stopping area ends at z = 100 on the route, facing `yaw`.
  TraficLightController& light(float yaw = 0.f) {
    auto& o = scene->createObject("StoppingArea");
    const Vec3 dir = quatFromEuler({0.f, yaw, 0.f}) * Vec3(0.f, 0.f, 1.f);
    o.transform().setPositionAndRotation(Vec3(0.f, 1.5f, 100.f) - dir * 14.f, quatFromEuler({0.f, yaw, 0.f}));
    auto& box = o.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {5.f, 3.f, 28.f};
    return o.addComponent<TraficLightController>();
  }
  TrafficSystemVehicle& car(Vec3 at, float yaw, Vec3 velocity, bool braked) {
    auto& o = scene->createObject("Car");
    o.transform().setPositionAndRotation(at, quatFromEuler({0.f, yaw, 0.f}));
    auto& body = o.addComponent<RigidBody>();
    body.useGravity = false;
    auto& wheels = scene->createObject("WheelsCollider", &o.transform());
    scene->createObject("Wheel", &wheels.transform()).addComponent<Wheel>().brakeTorque = braked ? 30.f : 0.f;
    auto& npc = scene->createObject("NPC", &o.transform());
    npc.setTag("NPC");
    npc.addComponent<BoxCollider>().size = {1.8f, 1.4f, 4.4f};
    auto& v = o.addComponent<TrafficSystemVehicle>();
    Engine::get().frame(0.02);
    body.setVelocity(velocity);
    Engine::get().frame(0.02);
    return v;
  }
};

}  // namespace

TEST_F(RoadSenseTest, LightAheadHoldsTheFrontShortOfItsLine) {
  TraficLightController& l = light();
  light(90.f);  // the crossing road's light: not on this route
  sense.setRoute(*scene, route);
  struct Row {
    const char* what;
    Status status;
    float front, speed;
    bool holds;
  } rows[] = {
      {"green", Status::green, 50.f, 10.f, false},
      {"red, far", Status::red, 50.f, 10.f, true},
      {"red, close and slow", Status::red, 95.f, 2.f, true},
      {"yellow with room to stop", Status::yellow, 50.f, 10.f, true},
      {"yellow too close to stop, clears in time", Status::yellow, 88.f, 10.f, false},
      {"then red: already through", Status::red, 96.f, 10.f, false},
      {"past the line", Status::red, 103.f, 10.f, false},
  };
  double now = 0.0;
  for (const Row& r : rows) {
    l.currentStatus = r.status;
    const std::optional<float> hold = sense.holdFront(route, r.front, r.speed, bus, now += 0.1);
    EXPECT_EQ(hold.has_value(), r.holds) << r.what;
    if (hold && r.holds) { EXPECT_NEAR(*hold, 98.5f, 0.1f) << r.what; }
  }
}

TEST_F(RoadSenseTest, YellowThatCannotBeClearedInTimeStopsTheBus) {
  TraficLightController& l = light();
  sense.setRoute(*scene, route);
  l.currentStatus = Status::green;
  sense.holdFront(route, 20.f, 5.f, bus, 0.0);
  l.currentStatus = Status::yellow;
  // 9 m at 5 m/s: too close for a comfortable stop, but 1.8 s is more than the yellow leaves.
  EXPECT_TRUE(sense.holdFront(route, 91.f, 5.f, bus, 0.5).has_value());
}

TEST_F(RoadSenseTest, CarsInTheWayHoldTheBusThoseBesideOrGoingAwayDoNot) {
  struct Row {
    const char* what;
    Vec3 at;
    float yaw;
    Vec3 velocity;
    bool braked;
    bool holds;
    float before;  // the hold lies at or before this arc
  } rows[] = {
      {"standing in the lane ahead", {0.f, 0.5f, 40.f}, 0.f, Vec3(0.f), true, true, 34.f},
      {"crossing ahead from the right", {15.f, 0.5f, 30.f}, -90.f, {-6.f, 0.f, 0.f}, false, true, 25.f},
      {"oncoming in the other lane", {-4.2f, 0.5f, 40.f}, 180.f, {0.f, 0.f, -4.f}, false, false, 0.f},
      {"braked at the side road's line", {10.f, 0.5f, 30.f}, -90.f, Vec3(0.f), true, false, 0.f},
      {"about to move off across the lane", {9.f, 0.5f, 30.f}, -90.f, Vec3(0.f), false, true, 25.f},
      {"behind the bus's front", {0.f, 0.5f, 5.f}, 0.f, Vec3(0.f), true, false, 0.f},
  };
  for (const Row& r : rows) {
    SetUp();
    car(r.at, r.yaw, r.velocity, r.braked);
    sense = RoadSense();
    sense.setRoute(*scene, route);
    const std::optional<float> hold = sense.holdFront(route, 10.f, 8.f, bus, 1.0);
    EXPECT_EQ(hold.has_value(), r.holds) << r.what;
    if (hold && r.holds) { EXPECT_LE(*hold, r.before) << r.what; }
  }
}

TEST_F(RoadSenseTest, CountsStopLinesCrossedAtRedAndEachNewCarContact) {
  TraficLightController& l = light();
  Engine::get().frame(0.02);  // its first change has run
  auto& fleet = scene->createObject("Buses");
  auto& busObj = scene->createObject("Bus", &fleet.transform());
  busObj.transform().setPosition({0.f, 1.f, 85.f});
  auto& body = busObj.addComponent<RigidBody>();
  body.useGravity = false;
  body.mass = 10000.f;
  auto& shell = scene->createObject("Body", &busObj.transform());
  shell.setTag("Player");
  auto& box = shell.addComponent<BoxCollider>();
  box.size = {2.6f, 3.f, 12.f};
  sense.setRoute(*scene, route);
  const BusOutline outline = measureOutline(busObj);
  EXPECT_NEAR(outline.frontZ, 6.f, 1e-3f);
  EXPECT_NEAR(outline.halfWidth, 1.3f, 1e-3f);

  auto drive = [&](float z) {
    busObj.transform().setPosition({0.f, 1.f, z});
    Engine::get().frame(0.02);
    sense.measure(*scene, busObj, outline);
  };
  l.currentStatus = Status::green;
  drive(90.f);
  drive(96.f);  // the front crosses at green
  EXPECT_EQ(sense.redLightsRun(), 0);
  drive(80.f);
  l.currentStatus = Status::red;
  drive(92.f);
  drive(95.f);  // and at red
  EXPECT_EQ(sense.redLightsRun(), 1);

  // A car standing in its way: touched once, however long the bodies stay together.
  car({0.f, 1.f, 110.f}, 0.f, Vec3(0.f), true);
  drive(100.f);
  drive(103.f);
  drive(103.2f);
  EXPECT_EQ(sense.carContacts(), 1);
  drive(90.f);
  drive(90.f);
  drive(103.f);
  EXPECT_EQ(sense.carContacts(), 2);
}

TEST_F(RoadSenseTest, CarWaitingForTheBusHoldsItOnlyWhereItStandsInTheWay) {
  // Braked, with the bus's body in its detection volume: it stays put until the bus has gone.
  struct Row {
    const char* what;
    Vec3 at;
    float yaw;
    bool holds;
  } rows[] = {
      {"nose at the bus's side, level with its front", {-3.2f, 0.5f, 15.4f}, 90.f, false},
      {"across the lane ahead", {-2.f, 0.5f, 24.f}, 90.f, true},
      {"facing the bus in its lane", {0.f, 0.5f, 25.f}, 180.f, true},
  };
  auto& shell = scene->createObject("BusBody");
  shell.setTag("Player");
  Collider& busBody = shell.addComponent<BoxCollider>();
  for (const Row& r : rows) {
    sense = RoadSense();
    TrafficSystemVehicle& c = car(r.at, r.yaw, Vec3(0.f), true);
    sense.setRoute(*scene, route);
    c.onTriggerEnter(busBody);
    ASSERT_TRUE(c.busAhead());
    EXPECT_EQ(sense.holdFront(route, 16.f, 0.f, bus, 1.0).has_value(), r.holds) << r.what;
    c.object().setActive(false);
  }
}
