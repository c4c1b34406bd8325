// Cars no camera sees step their wheels on remembered ground planes: they must
// end up where fully simulated ones do, and get full detail back once seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/wheel.hpp"
#include "engine/render/camera.hpp"
#include "physics_fixture.hpp"

using namespace engine;

namespace {

struct WheelDetailTest : PhysicsFixture {
  // Flat ground, then a 10 % ramp from z = 20 to z = 60 and a raised flat beyond.
  void groundWithRamp() {
    ground();
    auto& ramp = scene->createObject("Ramp");
    auto& m = ramp.addComponent<MeshCollider>();
    m.vertices = {{-40, 0, 20}, {40, 0, 20}, {-40, 4, 60}, {40, 4, 60}, {-40, 4, 400}, {40, 4, 400}};
    m.indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
  }
  SceneObject& car(float torque, float steer = 0.5f) {
    auto& o = scene->createObject("Car");
    o.transform().setPosition({0, 0.8f, 0});
    o.addComponent<RigidBody>().mass = 1200.f;
    auto& box = o.addComponent<BoxCollider>();
    box.size = {1.8f, 1.2f, 4.2f};
    box.center = {0, 0.6f, 0};
    for (int i = 0; i < 4; ++i) {
      auto& w = scene->createObject("Wheel", &o.transform());
      w.transform().setLocalPosition({i % 2 ? 0.8f : -0.8f, 0.1f, i < 2 ? 1.4f : -1.4f});
      auto& wh = w.addComponent<Wheel>();
      wh.radius = 0.35f;
      wh.suspensionLength = 0.25f;
      wh.suspensionStiffness = 40000.f;
      wh.suspensionDamping = 4000.f;
      wh.motorTorque = torque;
      wh.steerAngle = i < 2 ? steer : 0.f;
    }
    return o;
  }
  // A camera 500 m off to the side, looking away from the car.
  Camera& farCamera() {
    auto& o = scene->createObject("Camera");
    o.transform().setPosition({500, 10, 0});
    o.transform().setEulerAngles({0, 90, 0});
    return o.addComponent<Camera>();
  }
  struct Run {
    Vec3 position, velocity;
    int reducedSteps = 0;
  };
  Run drive(bool cheapWhenUnseen, bool ramp, float steer) {
    if (ramp)
      groundWithRamp();
    else
      ground();
    auto& c = car(250.f, steer);
    farCamera();
    WheelDetail d = world->wheelDetail();
    d.enabled = cheapWhenUnseen;
    world->setWheelDetail(d);
    Run r;
    for (int i = 0; i < 500; ++i) {
      steps(1);
      r.reducedSteps += world->stats().reducedBodies;
    }
    r.position = c.transform().position();
    r.velocity = c.component<RigidBody>()->velocity();
    return r;
  }
};

}  // namespace

TEST_F(WheelDetailTest, AnUnseenCarEndsUpWhereAFullySimulatedOneDoes) {
  struct Case {
    const char* what;
    bool ramp;
    float steer;  // degrees on the front wheels
  };
  // Up a ramp met at a slight angle; a tight circle near the tyres' grip limit.
  for (const Case& k : {Case{"ramp", true, 0.5f}, Case{"circle", false, 10.f}}) {
    SCOPED_TRACE(k.what);
    Engine::get().reset();
    SetUp();
    const Run full = drive(false, k.ramp, k.steer);
    Engine::get().reset();
    SetUp();
    const Run cheap = drive(true, k.ramp, k.steer);
    EXPECT_EQ(full.reducedSteps, 0);
    EXPECT_GT(cheap.reducedSteps, 450) << "the cheap path must actually have run";
    if (k.ramp) {
      ASSERT_GT(full.position.z, 70.f) << "the car must have climbed the ramp";
      EXPECT_NEAR(full.position.y, 4.f + 0.43f, 0.1f);
      EXPECT_GT(full.position.x, 2.f);
    } else {
      ASSERT_GT(glm::length(full.velocity), 8.f);
    }
    EXPECT_LT(glm::distance(full.position, cheap.position), 0.1f);
    EXPECT_LT(glm::distance(full.velocity, cheap.velocity), 0.05f);
  }
}

TEST_F(WheelDetailTest, FullDetailReturnsWhenSeenOrNearAndWithoutCameras) {
  ground();
  auto& c = car(0.f);
  steps(20);
  EXPECT_EQ(world->stats().reducedBodies, 0) << "no camera: nobody can tell, so nothing is cut";
  Camera& cam = farCamera();
  steps(20);
  EXPECT_EQ(world->stats().reducedBodies, 1);
  cam.transform().setEulerAngles({0, -90, 0});  // turns to face the car
  steps(1);
  EXPECT_EQ(world->stats().reducedBodies, 0);
  cam.transform().setEulerAngles({0, 90, 0});
  steps(20);
  EXPECT_EQ(world->stats().reducedBodies, 1);
  cam.transform().setPosition({30, 10, 0});  // close behind it
  steps(1);
  EXPECT_EQ(world->stats().reducedBodies, 0);
  cam.transform().setPosition({500, 10, 0});
  c.component<RigidBody>()->keepFullDetail = true;
  steps(20);
  EXPECT_EQ(world->stats().reducedBodies, 0);
  cam.setEnabled(false);
  c.component<RigidBody>()->keepFullDetail = false;
  steps(20);
  EXPECT_EQ(world->stats().reducedBodies, 0);
}

// A scripted car (turned by its transform) rolls along its heading while unseen:
// its pace and height must match the simulated car's, and it must hand its speed
// back to the simulation once seen.
TEST_F(WheelDetailTest, AnUnseenScriptedCarRollsWhereASimulatedOneDrives) {
  struct Case {
    const char* what;
    bool ramp;
    float torque, brakeFrom;  // brakes at step `brakeFrom` (never when negative)
  };
  for (const Case& k : {Case{"up the ramp", true, 250.f, -1.f}, Case{"flat, then braked", false, 250.f, 250.f}}) {
    SCOPED_TRACE(k.what);
    Run runs[2];
    for (int rolled = 0; rolled < 2; ++rolled) {
      Engine::get().reset();
      SetUp();
      if (k.ramp)
        groundWithRamp();
      else
        ground();
      auto& c = car(k.torque, 0.f);
      c.component<RigidBody>()->rollWhenUnseen = rolled == 1;
      farCamera();
      for (int i = 0; i < 500; ++i) {
        if (i == static_cast<int>(k.brakeFrom))
          for (Wheel* w : c.componentsInChildren<Wheel>()) {
            w->motorTorque = 0.f;
            w->brakeTorque = 1500.f;
          }
        steps(1);
        runs[rolled].reducedSteps += world->stats().rolledBodies;
      }
      runs[rolled].position = c.transform().position();
      runs[rolled].velocity = c.component<RigidBody>()->velocity();
    }
    EXPECT_EQ(runs[0].reducedSteps, 0) << "only a car that asks for it rolls";
    EXPECT_GT(runs[1].reducedSteps, 450);
    // The simulated car's springs take a little of its way: within 2 % of it.
    const float way = glm::distance(runs[0].position, Vec3(0, 0.8f, 0));
    ASSERT_GT(way, 25.f);
    EXPECT_LT(glm::distance(runs[0].position, runs[1].position), 0.02f * way);
    EXPECT_LT(glm::distance(runs[0].velocity, runs[1].velocity), 0.02f * std::max(glm::length(runs[0].velocity), 1.f));
    if (k.ramp) {
      EXPECT_NEAR(runs[1].position.y, 4.f + 0.43f, 0.1f) << "on the raised flat, on its wheels";
    }
    if (k.brakeFrom >= 0.f) {
      EXPECT_LT(glm::length(runs[1].velocity), 0.05f) << "braked to a stop";
    }
  }
}

TEST_F(WheelDetailTest, ARolledCarIsSimulatedAgainOnceSeenAndKeepsItsSpeed) {
  ground();
  auto& c = car(250.f, 0.f);
  c.component<RigidBody>()->rollWhenUnseen = true;
  Camera& cam = farCamera();
  steps(200);
  ASSERT_EQ(world->stats().rolledBodies, 1);
  const float before = glm::length(c.component<RigidBody>()->velocity());
  ASSERT_GT(before, 3.f);
  cam.transform().setEulerAngles({0, -90, 0});  // turns to face the car
  steps(1);
  EXPECT_EQ(world->stats().rolledBodies, 0);
  EXPECT_EQ(world->stats().reducedBodies, 0);
  steps(10);
  EXPECT_NEAR(glm::length(c.component<RigidBody>()->velocity()), before, 0.5f) << "no jolt on the way back";
  EXPECT_NEAR(c.transform().position().y, 0.43f, 0.1f);
}
