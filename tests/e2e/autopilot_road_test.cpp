// The autopilot's reading of the road on a straight route north: where a light
// or a car makes it hold the bus's front, and the red lights and car contacts
// it counts from the bus's real pose and the physics.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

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
      {"green again", Status::green, 87.f, 10.f, false},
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

namespace {

// A bus driven to what the road sense says, frame by frame, up to the light at
// z = 100 on the straight route. As the buses do, a full brake slows it by 6 m/s²
// and full throttle near cruise speeds it up by 0.5 m/s², from the physics step
// after the hands' lag; it rolls to a stop with neither.
struct Approach {
  bool redRun = false;
  bool stoppedShort = false;  // stood still with its front short of the line
  float slowest = 1e9f;       // m/s on the way to the line
  float speedAtYellow = 0.f;
};

Approach approach(Scene& scene, RoadSense& sense, const RouteFollower& route, const BusOutline& bus,
                  TraficLightController& l, float yellowAt, float handsLag, double frame) {
  constexpr float kLine = 100.f;
  sense.setHandsLag(handsLag);
  Approach out;
  float front = kLine - yellowAt - 78.f, v = 13.f;  // six seconds out at cruise
  double now = 0.0, yellowDue = -1.0;
  l.currentStatus = Status::green;  // already green when first seen
  std::deque<std::pair<double, float>> pedal;  // axis values still on their way to the bus
  float axis = 0.f;
  for (; now < 30.0 && front < kLine + 15.f;) {
    const std::optional<float> hold = sense.holdFront(route, front, v, bus, now);
    DrivingStyle style;
    style.cruiseSpeed = std::min(style.cruiseSpeed, sense.speedCap());
    // The pedal moves from the physics step after the hands.
    pedal.emplace_back(now + handsLag + 0.02, paceAxis(v, route.plannedSpeed(front, hold, style)));
    const float was = front;
    for (double step = 0.0; step < frame - 1e-6; step += 0.02) {
      for (; !pedal.empty() && pedal.front().first <= now + step + 1e-6; pedal.pop_front())
        axis = pedal.front().second;
      v = std::max(0.f, v + 0.02f * (axis > 0.f ? 0.5f * axis : 6.f * axis - 0.3f));
      front += v * 0.02f;
    }
    now += frame;
    // The light changes at the end of the frame its change falls in.
    if (yellowDue < 0.0 && front >= kLine - yellowAt) {
      yellowDue = now - 0.6 * frame;
      out.speedAtYellow = v;
    }
    // The route is shown anew as the bus passes its waypoints: what was seen of the light stays.
    sense.setRoute(scene, route);
    const double red = yellowDue + TraficLightController::kYellowSeconds;
    if (yellowDue >= 0.0) l.currentStatus = now >= red ? Status::red : Status::yellow;
    if (was < kLine && front >= kLine && l.currentStatus == Status::red) out.redRun = true;
    if (front < kLine) out.slowest = std::min(out.slowest, v);
    if (front < kLine && v < 0.2f) out.stoppedShort = true;
    if (out.stoppedShort) break;
  }
  return out;
}

}  // namespace

TEST_F(RoadSenseTest, YellowAtAnyDistanceIsStoppedForOrClearedBeforeRed) {
  // The autopilot's own hands at the headless frame, and a keyboard player's.
  const std::pair<float, double> drivers[] = {{0.f, 0.1}, {0.45f, 0.02}};
  for (const auto& [lag, frame] : drivers)
    for (float at = 1.f; at <= 50.f; at += 0.25f) {
      SetUp();
      TraficLightController& l = light();
      sense = RoadSense();
      sense.setRoute(*scene, route);
      const Approach a = approach(*scene, sense, route, bus, l, at, lag, frame);
      const std::string what = "yellow " + std::to_string(at) + " m out, hands lag " + std::to_string(lag);
      EXPECT_FALSE(a.redRun) << what << " (at " << a.speedAtYellow << " m/s)";
      // Far out it stops; close to the line it goes on through at speed, not braking in the junction.
      if (at >= 35.f) { EXPECT_TRUE(a.stoppedShort) << what; }
      if (at <= 12.f) {
        EXPECT_FALSE(a.stoppedShort) << what;
        EXPECT_GT(a.slowest, 8.f) << what;
      }
    }
}

TEST_F(RoadSenseTest, OnlyAGreenOfUnknownAgeOrNearItsEndSlowsTheBus) {
  TraficLightController& l = light();
  struct Row {
    const char* what;
    double seenGreenFor;  // s before the approach; negative: green when first seen
    bool slows;
  } rows[] = {
      {"green when first seen", -1.0, true},
      {"seen to turn green just now", 0.0, false},
      {"seen to turn green 11 s ago", 11.0, true},
  };
  for (const Row& r : rows) {
    sense = RoadSense();
    sense.setRoute(*scene, route);
    sense.setHandsLag(0.45f);
    double now = 0.0;
    l.currentStatus = Status::red;
    if (r.seenGreenFor >= 0.0)  // watched from a standstill 100 m out
      for (; now < r.seenGreenFor + 0.1; now += 0.1) {
        sense.holdFront(route, 0.f, 0.f, bus, now);
        l.currentStatus = Status::green;
      }
    l.currentStatus = Status::green;
    // From 80 m out to the line at cruise.
    float nearCap = 1e9f, farCap = 0.f;
    for (float front = 20.f; front < 100.f; front += 13.f * 0.02f, now += 0.02) {
      sense.holdFront(route, front, 13.f, bus, now);
      if (front == 20.f) farCap = sense.speedCap();
      nearCap = std::min(nearCap, sense.speedCap());
    }
    EXPECT_GE(farCap, 13.f) << r.what;
    EXPECT_EQ(nearCap < 12.5f, r.slows) << r.what << ": " << nearCap;
  }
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
