// The AI car's decisions: creation, drive and brake steps, lights, blocking by
// cars and the bus, branch choice with an injected random source, colours.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "play/car_color.hpp"
#include "play/play_registration.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/road_registration.hpp"
#include "road/waypoint.hpp"

using namespace engine;
using Status = TraficLightController::TraficLightStatus;

namespace {

struct TrafficVehicleTest : ::testing::Test {
  Scene* scene = nullptr;

  void SetUp() override {
    Engine::get().reset();
    registerEngineComponents(Engine::get().registry());
    registerRoadComponents(Engine::get().registry());
    registerPlayComponents(Engine::get().registry());
    Engine::get().scenes().setActive(std::make_unique<Scene>("traffic"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override {
    Random::shared().setSource({});
    Engine::get().reset();
  }

  // A car as the city builds one, standing still (no ground, no gravity).
  TrafficSystemVehicle& car(const std::string& name, Vec3 at = Vec3(0.f)) {
    auto& o = scene->createObject(name);
    o.transform().setPosition(at);
    auto& body = o.addComponent<RigidBody>();
    body.useGravity = false;
    scene->createObject("CenterOfMass", &o.transform()).transform().setLocalPosition({0.f, 0.4f, 0.1f});
    auto& wheels = scene->createObject("WheelsCollider", &o.transform());
    for (const char* n : {"FL", "FR", "RL", "RR"}) scene->createObject(n, &wheels.transform()).addComponent<Wheel>();
    auto& npc = scene->createObject("Body", &o.transform());
    npc.setTag("NPC");
    npc.addComponent<BoxCollider>();
    auto& v = o.addComponent<TrafficSystemVehicle>();
    v.motorTorque = 12.f;
    return v;
  }
  Collider& npcOf(TrafficSystemVehicle& v) { return *v.transform().findChild("Body")->object().component<Collider>(); }
  Collider& busCollider() {
    auto& bus = scene->createObject("Bus");
    auto& part = scene->createObject("Body", &bus.transform());
    part.setTag("Player");
    return part.addComponent<BoxCollider>();
  }
  static bool driving(const TrafficSystemVehicle& v) {
    for (const Wheel* w : v.listOfWheelColliders)
      if (w->brakeTorque != 0.f || w->motorTorque != v.motorTorque) return false;
    return true;
  }
  static bool braking(const TrafficSystemVehicle& v) {
    for (const Wheel* w : v.listOfWheelColliders)
      if (w->brakeTorque != TrafficSystemVehicle::kBrakeTorque) return false;
    return true;
  }
  Waypoint& waypoint(const std::string& name, Vec3 at = Vec3(0.f)) {
    auto& o = scene->createObject(name);
    o.transform().setPosition(at);
    return o.addComponent<Waypoint>();
  }
  void run(double seconds) {
    const double end = Engine::get().clock().time() + seconds;
    while (Engine::get().clock().time() < end - 1e-9) Engine::get().frame(0.02);
  }
};

}  // namespace

TEST_F(TrafficVehicleTest, CreationFindsBodyCentreOfMassAndWheelsInChildOrder) {
  TrafficSystemVehicle& v = car("Car 0");
  ASSERT_EQ(v.localRigidbody.get(), v.object().component<RigidBody>());
  EXPECT_EQ(v.localRigidbody->centerOfMass(), Vec3(0.f, 0.4f, 0.1f));
  ASSERT_EQ(v.listOfWheelColliders.size(), 4u);
  const char* order[] = {"FL", "FR", "RL", "RR"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v.listOfWheelColliders[i]->object().name(), order[i]);
}

TEST_F(TrafficVehicleTest, DecisionsRunEveryFiveSecondsFromFiveSecondsAfterStart) {
  TrafficSystemVehicle& v = car("Car 0");
  run(4.9);
  EXPECT_EQ(v.listOfWheelColliders[0]->motorTorque, 0.f);
  run(0.2);
  EXPECT_TRUE(driving(v));
  // Blocked just after a step: it still drives until the next one.
  v.onTriggerEnter(npcOf(car("Car 1", {0.f, 0.f, 8.f})));
  run(4.7);
  EXPECT_TRUE(driving(v));
  run(0.2);
  EXPECT_TRUE(braking(v));
}

TEST_F(TrafficVehicleTest, RedLightStopsARegisteredCarYellowAndGreenLetItGo) {
  TrafficSystemVehicle& v = car("Car 0");
  auto& light = scene->createObject("Light").addComponent<TraficLightController>();
  run(0.1);
  v.SetTrafficLight(&light);
  struct Row {
    Status status;
    bool drives;
  } rows[] = {{Status::red, false}, {Status::yellow, true}, {Status::green, true}, {Status::red, false}};
  for (const Row& r : rows) {
    light.currentStatus = r.status;
    v.UpdateCar();
    EXPECT_EQ(driving(v), r.drives) << int(r.status);
    EXPECT_EQ(braking(v), !r.drives) << int(r.status);
  }
  // Out of the stopping area the light no longer counts, whatever it shows.
  v.SetTrafficLight(nullptr);
  v.UpdateCar();
  EXPECT_TRUE(driving(v));
}

TEST_F(TrafficVehicleTest, CarArrivingAtRedWaitsForGreenOneInsideAtYellowDrivesOn) {
  TrafficSystemVehicle& waiting = car("Car 0");
  TrafficSystemVehicle& inside = car("Car 1", {10.f, 0.f, 0.f});
  auto& light = scene->createObject("Light").addComponent<TraficLightController>();
  light.traficLightTime = 16.f;
  light.nextStatus = Status::green;  // green 0–14 s, yellow 14–16 s, red 16–32 s; cars decide at 5, 10, 15 …
  run(14.5);
  ASSERT_EQ(light.currentStatus, Status::yellow);
  inside.SetTrafficLight(&light);
  run(1.0);  // the step at 15 s sees yellow
  EXPECT_TRUE(driving(inside));
  inside.SetTrafficLight(nullptr);  // it rolls on out of the area
  run(1.5);
  ASSERT_EQ(light.currentStatus, Status::red);
  waiting.SetTrafficLight(&light);  // arrives during red
  run(3.5);                         // step at 20 s
  EXPECT_TRUE(braking(waiting));
  EXPECT_TRUE(driving(inside));
  run(10.0);  // steps at 25 and 30 s: still red
  EXPECT_TRUE(braking(waiting));
  run(5.0);  // step at 35 s: green since 32 s
  ASSERT_EQ(light.currentStatus, Status::green);
  EXPECT_TRUE(driving(waiting));
}

TEST_F(TrafficVehicleTest, DetectionVolumeBlocksForCarsAndTheBusAndTheFirstCarExitClears) {
  TrafficSystemVehicle& v = car("Car 0");
  TrafficSystemVehicle& a = car("Car 1", {0.f, 0.f, 6.f});
  TrafficSystemVehicle& b = car("Car 2", {0.f, 0.f, 12.f});
  Collider& bus = busCollider();
  Collider& busRear = busCollider();
  run(0.1);
  struct Step {
    const char* what;
    bool enter;
    Collider* other;
    bool drives;
  } steps[] = {
      {"a car enters", true, &npcOf(a), false},
      {"a second car enters", true, &npcOf(b), false},
      {"the first exit clears", false, &npcOf(a), true},
      {"its own body is no blocker", true, &npcOf(v), true},
      {"the bus enters", true, &bus, false},
      {"a car leaving does not clear the bus", false, &npcOf(b), false},
      {"a second bus collider", true, &busRear, false},
      {"one bus collider leaves", false, &bus, false},
      {"the last bus collider leaves", false, &busRear, true},
  };
  for (const Step& s : steps) {
    if (s.enter) v.onTriggerEnter(*s.other);
    else v.onTriggerLeave(*s.other);
    v.UpdateCar();
    EXPECT_EQ(driving(v), s.drives) << s.what;
  }
}

TEST_F(TrafficVehicleTest, TwoCarsWaitingForEachOtherDoNotLock) {
  TrafficSystemVehicle& a = car("Car 0 1");
  TrafficSystemVehicle& b = car("Car 0 2", {0.f, 0.f, 8.f});
  TrafficSystemVehicle& c = car("Car 0 3", {0.f, 0.f, -8.f});
  run(0.1);
  a.onTriggerEnter(npcOf(b));
  b.onTriggerEnter(npcOf(a));
  c.onTriggerEnter(npcOf(a));
  a.UpdateCar();
  b.UpdateCar();
  c.UpdateCar();
  EXPECT_TRUE(driving(a));   // first by name goes
  EXPECT_TRUE(braking(b));
  EXPECT_TRUE(braking(c));   // an ordinary queue still waits

  // Nose to nose in one lane the first cannot get past: the other gives way after a
  // while, back onto the nearest lane the other way; the queue keeps waiting.
  b.transform().setRotation(quatFromEuler({0.f, 180.f, 0.f}));
  Waypoint& back = waypoint("Back", {0.f, 0.f, 20.f});
  back.next = &back;
  for (int step = 1; step <= TrafficSystemVehicle::kGiveWaySteps; ++step) {
    b.UpdateCar();
    c.UpdateCar();
    EXPECT_EQ(driving(b), step == TrafficSystemVehicle::kGiveWaySteps) << step;
  }
  EXPECT_EQ(b.nextWaypoint.get(), &back);
  EXPECT_TRUE(braking(c));
}

TEST_F(TrafficVehicleTest, BrakeKeepsAnExistingBrakeAndTheNextDriveReleasesIt) {
  TrafficSystemVehicle& v = car("Car 0");
  run(0.1);
  for (Wheel* w : v.listOfWheelColliders) w->brakeTorque = 12.f;
  v.listOfWheelColliders[1]->brakeTorque = 0.f;
  v.BrakeCar();  // the first wheel's brake is not 0: nothing changes
  EXPECT_EQ(v.listOfWheelColliders[0]->brakeTorque, 12.f);
  EXPECT_EQ(v.listOfWheelColliders[1]->brakeTorque, 0.f);
  v.RotateWheels();
  EXPECT_TRUE(driving(v));
  v.BrakeCar();
  EXPECT_TRUE(braking(v));
  EXPECT_EQ(v.listOfWheelColliders[0]->motorTorque, v.motorTorque);  // the motor keeps pushing
}

TEST_F(TrafficVehicleTest, DriveStepCapsTheSpeedKeepingItsDirection) {
  TrafficSystemVehicle& v = car("Car 0");
  v.maxSpeed = 5.f;
  run(0.1);
  v.localRigidbody->setVelocity({6.f, 0.f, 8.f});
  v.RotateWheels();
  run(0.02);
  const Vec3 vel = v.localRigidbody->velocity();
  EXPECT_NEAR(glm::length(vel), 5.f, 0.05f);
  EXPECT_NEAR(vel.x / vel.z, 0.75f, 0.01f);
}

TEST_F(TrafficVehicleTest, BranchOddsOverEveryDrawOfTheSource) {
  struct Row {
    const char* links;
    std::array<int, 3> picks;  // next, left, right
  } rows[] = {{"nlr", {334, 333, 333}}, {"n", {1000, 0, 0}}, {"nl", {667, 333, 0}},
              {"r", {0, 0, 1000}},      {"lr", {0, 667, 333}}};
  for (const Row& r : rows) {
    Waypoint& at = waypoint("At");
    Waypoint& n = waypoint("Next");
    Waypoint& l = waypoint("Left");
    Waypoint& rt = waypoint("Right");
    const std::string links = r.links;
    if (links.find('n') != std::string::npos) at.next = &n;
    if (links.find('l') != std::string::npos) at.left = &l;
    if (links.find('r') != std::string::npos) at.right = &rt;
    TrafficSystemVehicle& v = car("Car 0");
    uint32_t draw = 0;
    Random::shared().setSource([&] { return draw; });
    std::array<int, 3> got{0, 0, 0};
    for (draw = 0; draw < 1000; ++draw) {
      v.nextWaypoint = &at;
      v.ChangeNextWaypoint();
      got[v.nextWaypoint.get() == &n ? 0 : v.nextWaypoint.get() == &l ? 1 : 2] += 1;
      ASSERT_NE(v.nextWaypoint.get(), &at);
    }
    EXPECT_EQ(got, r.picks) << r.links;
  }
}

TEST_F(TrafficVehicleTest, ArrivalWithinTheDistanceMovesTheTargetOn) {
  TrafficSystemVehicle& v = car("Car 0");
  Waypoint& target = waypoint("Target", {0.f, 0.f, 10.f});
  Waypoint& after = waypoint("After", {0.f, 0.f, 30.f});
  target.next = &after;
  v.nextWaypoint = &target;
  v.arrivalDistance = 0.f;
  v.CheckArrival();
  EXPECT_EQ(v.nextWaypoint.get(), &target);
  v.arrivalDistance = 10.f;  // exactly at the distance counts
  v.CheckArrival();
  EXPECT_EQ(v.nextWaypoint.get(), &after);
}

TEST_F(TrafficVehicleTest, DeadEndTurnsRoundOntoTheLaneBackOrStaysBraked) {
  // A dead end heading +Z, the lane back beside it heading −Z, and a lane going on +Z.
  Waypoint& end = waypoint("End", {0.f, 0.f, 50.f});
  Waypoint& back = waypoint("Back", {-4.f, 0.f, 52.f});
  back.transform().setRotation(quatFromEuler({0.f, 180.f, 0.f}));
  Waypoint& beyond = waypoint("Back2", {-4.f, 0.f, 30.f});
  back.next = &beyond;
  Waypoint& ahead = waypoint("Ahead", {4.f, 0.f, 52.f});
  ahead.next = &beyond;
  TrafficSystemVehicle& v = car("Car 0");
  run(0.1);
  v.nextWaypoint = &end;
  v.ChangeNextWaypoint();
  EXPECT_EQ(v.nextWaypoint.get(), &back);
  EXPECT_FALSE(v.stranded());

  back.next.reset();  // nothing to turn onto
  v.nextWaypoint = &end;
  v.ChangeNextWaypoint();
  EXPECT_TRUE(v.stranded());
  EXPECT_TRUE(braking(v));
  v.UpdateCar();
  EXPECT_TRUE(braking(v));
}

TEST_F(TrafficVehicleTest, VisibleCarTurnsTowardsItsTargetEveryFrameAnUnseenOneAtALowRate) {
  TrafficSystemVehicle& v = car("Car 0");
  Waypoint& right = waypoint("Right", {50.f, 0.f, 0.f});
  v.nextWaypoint = &right;
  v.rotationSpeed = 1.f;
  auto& r = v.object().addComponent<MeshRenderer>();
  v.mesheRenderer = &r;
  r.setVisible(true);
  const float before = v.transform().eulerAngles().y;
  run(0.1);
  const float seen = v.transform().eulerAngles().y;
  EXPECT_GT(seen, before + 3.f);
  r.setVisible(false);
  run(0.4);  // not yet its unseen turn
  EXPECT_NEAR(v.transform().eulerAngles().y, seen, 0.01f);
  run(0.2);
  EXPECT_GT(v.transform().eulerAngles().y, seen + 10.f);
}

TEST_F(TrafficVehicleTest, CarColourPicksTheMaterialNamedByTheSecondWord) {
  std::vector<std::shared_ptr<Material>> mats;
  for (const char* n : {"white", "red", "blue"}) {
    auto m = std::make_shared<Material>();
    m->name = n;
    mats.push_back(m);
  }
  auto original = std::make_shared<Material>();
  original->name = "original";
  struct Row {
    const char* name;
    const char* material;
    bool error;
  } rows[] = {{"Car 2", "blue", false}, {"Car 0 17", "white", false}, {"Car", "original", false},
              {"Car x", "original", true}, {"Car 3", "original", true}, {"Car -1", "original", true}};
  for (const Row& row : rows) {
    auto& o = scene->createObject(row.name);
    auto& r = o.addComponent<MeshRenderer>();
    r.setMaterial(original);
    auto& c = o.addComponent<CarColor>();
    c.listOfMaterial = mats;
    c.meshRenderer = &r;
    testing::internal::CaptureStderr();
    run(0.02);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.material()->name, row.material) << row.name;
    EXPECT_EQ(log.find("CarColor") != std::string::npos, row.error) << row.name << ": " << log;
  }
}

TEST_F(TrafficVehicleTest, CarsWhereTheBusIsPutDownBackAwayAlongTheirLane) {
  TrafficSystemVehicle& behind = car("Car 0 1", {0.f, 0.f, -8.f});
  TrafficSystemVehicle& under = car("Car 0 2", {0.3f, 0.f, 2.f});
  TrafficSystemVehicle& otherLane = car("Car 0 3", {-5.f, 0.f, 0.f});
  otherLane.transform().setRotation(quatFromEuler({0.f, 180.f, 0.f}));
  TrafficSystemVehicle& comingUp = car("Car 0 4", {0.f, 0.f, -30.f});
  run(5.1);  // the cars' first decision: all drive
  // The bus lands among them.
  auto& bus = scene->createObject("Bus");
  auto& shell = scene->createObject("Body", &bus.transform());
  shell.addComponent<BoxCollider>().size = {2.6f, 3.f, 12.f};
  TrafficSystemVehicle::MakeRoomFor(bus.transform());
  EXPECT_LE(behind.transform().position().z, -11.f);
  EXPECT_NEAR(behind.transform().position().x, 0.f, 1e-3f);  // straight back along its lane
  EXPECT_TRUE(braking(behind));
  EXPECT_LE(under.transform().position().z, -11.f);
  EXPECT_NEAR(otherLane.transform().position().x, -5.f, 1e-3f);
  EXPECT_TRUE(driving(otherLane));
  EXPECT_TRUE(braking(comingUp));  // waits for the bus from now, not from its next decision
  EXPECT_NEAR(comingUp.transform().position().z, -30.f, 0.5f);
}

TEST_F(TrafficVehicleTest, CarFacingAStandingBusInItsLaneGivesWayAfterAWhile) {
  // Driving north on the bus's lane, a car is held by a red light just after it
  // passed its waypoint; standing, it turns back to face that waypoint, and the bus
  // that comes to stand behind it. The bus waits for the car, the car for the bus.
  Waypoint& passed = waypoint("Passed", {0.f, 0.f, 37.f});
  Waypoint& onward = waypoint("Onward", {0.f, 0.f, 70.f});
  Waypoint& beyond = waypoint("Beyond", {0.f, 0.f, 110.f});
  passed.next = &onward;
  onward.next = &beyond;
  TrafficSystemVehicle& v = car("Car 0", {0.f, 0.f, 40.f});
  v.nextWaypoint = &passed;
  v.arrivalDistance = 1.f;
  auto& seen = v.object().addComponent<MeshRenderer>();
  v.mesheRenderer = &seen;
  seen.setVisible(true);
  auto& volume = v.object().addComponent<BoxCollider>();  // its detection volume, ahead of it
  volume.isTrigger = true;
  volume.size = {3.f, 1.6f, 24.f};
  volume.center = {0.f, 0.f, 14.6f};
  auto& light = scene->createObject("Light").addComponent<TraficLightController>();
  auto& bus = scene->createObject("Bus");
  bus.transform().setPosition({0.f, 0.f, 27.f});
  auto& busBody = bus.addComponent<RigidBody>();
  busBody.useGravity = false;
  auto& shell = scene->createObject("Body", &bus.transform());
  shell.setTag("Player");
  shell.addComponent<BoxCollider>().size = {2.6f, 3.f, 12.f};
  v.BrakeCar();
  run(0.1);
  light.currentStatus = Status::red;
  v.SetTrafficLight(&light);
  run(3.0);
  ASSERT_LT(v.transform().forward().z, -0.99f);  // facing the bus
  ASSERT_TRUE(v.busAhead());

  v.SetTrafficLight(nullptr);  // through the junction's light: only the bus holds it now
  run(10.0);                   // two decision steps face to face
  EXPECT_TRUE(braking(v));
  EXPECT_EQ(v.nextWaypoint.get(), &passed);
  run(5.0);  // the third: it gives way, onto the lane north behind it
  EXPECT_TRUE(driving(v));
  EXPECT_EQ(v.nextWaypoint.get(), &onward);
  run(2.0);
  EXPECT_GT(v.transform().forward().z, 0.99f);
  EXPECT_FALSE(v.busAhead());
}
