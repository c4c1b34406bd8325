// Traffic lights, stop signs and the sea, driven through the engine's frames,
// timers and trigger volumes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "play/game_controller.hpp"
#include "play/ocean_trigger.hpp"
#include "play/play_registration.hpp"
#include "play/stop_sign_trigger.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/road_registration.hpp"

using namespace engine;
using Status = TraficLightController::TraficLightStatus;

namespace {

// Counts how often its object is switched on.
struct ShowCounter : Component {
  int shown = 0;
  void onEnable() override { ++shown; }
};

// Each test begins on a reset engine with the component types registered again and a new active
// scene called "rules". The scene manager takes ownership of that scene, so `scene` is a borrowed
// pointer that must not be used after the reset in TearDown.
struct RoadRulesTest : ::testing::Test {
  Scene* scene = nullptr;
  // The names matter as much as the objects: lit() recognises a dark lamp by the material name
  // "off", so a lamp showing any other material counts as lit.
  std::shared_ptr<Material> red = mat("red"), yellow = mat("yellow"), green = mat("green"), off = mat("off");

  static std::shared_ptr<Material> mat(const char* name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
  }
  void SetUp() override {
    Engine::get().reset();
    registerEngineComponents(Engine::get().registry());
    registerRoadComponents(Engine::get().registry());
    registerPlayComponents(Engine::get().registry());
    Engine::get().scenes().setActive(std::make_unique<Scene>("rules"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override { Engine::get().reset(); }

  // Builds a light with its three lamps as child objects, all starting dark. The phase goes into
  // nextStatus, not currentStatus, so the tests run at least one frame before they read the
  // light's state.
  TraficLightController& light(Status start, float time = 15.f) {
    auto& o = scene->createObject("TrafficLight");
    auto& l = o.addComponent<TraficLightController>();
    l.traficLightTime = time;
    l.nextStatus = start;
    l.materialRedLight = red;
    l.materialYellowLight = yellow;
    l.materialGreenLight = green;
    l.materialLightOff = off;
    // The order red, yellow, green fixes the indices 0, 1, 2 in listOfLights, and lit() maps them
    // back to names in the same order. Change both together.
    for (const char* n : {"LampRed", "LampYellow", "LampGreen"}) {
      auto& r = scene->createObject(n, &o.transform()).addComponent<MeshRenderer>();
      r.setMaterial(off);
      l.listOfLights.emplace_back(&r);
    }
    return l;
  }
  // Steps whole frames until the clock reaches the target, so it can overshoot by up to one frame.
  // The 1e-9 margin keeps rounding in the summed frame times from adding an extra frame when the
  // clock is a hair short of the end.
  void run(double seconds, double frame = 0.02) {
    const double end = Engine::get().clock().time() + seconds;
    while (Engine::get().clock().time() < end - 1e-9) Engine::get().frame(frame);
  }
  GameController& controller() {
    auto& g = scene->createObject("GameController").addComponent<GameController>();
    auto& hud = scene->createObject("GameHUD");
    g.gameHUD = &hud;
    for (auto* slot : {&g.yellowInfoPanel, &g.missionFailedPanel}) {
      auto& p = scene->createObject("Panel", &hud.transform());
      // Switched off before the counter is added, so `shown` counts only activations caused by the
      // code under test.
      p.setActive(false);
      p.addComponent<ShowCounter>();
      *slot = &p;
    }
    return g;
  }
};

// Returns the first lamp that is not dark, or "none". With two lamps lit at once it would still
// name just the earlier one.
const char* lit(const TraficLightController& l) {
  static const char* names[] = {"red", "yellow", "green"};
  for (int k = 0; k < 3; ++k)
    if (l.listOfLights[size_t(k)]->material()->name != "off") return names[k];
  return "none";
}

}  // namespace

// With a time of 15 s, red lasts 15 s, green 15 - 2 = 13 s and yellow 2 s, a cycle of 30 s. The
// changes therefore fall at 15, 28, 30 and 45 s, and the rows sample 0.1 s to either side of most
// of them.
TEST_F(RoadRulesTest, LightStartingAtRedRunsThePhaseTable) {
  TraficLightController& l = light(Status::red);
  struct Row {
    double at;
    Status status;
    const char* lamp;
  } rows[] = {{0.1, Status::red, "red"},      {14.9, Status::red, "red"},       {15.1, Status::green, "green"},
              {27.9, Status::green, "green"}, {28.1, Status::yellow, "yellow"}, {29.9, Status::yellow, "yellow"},
              {30.1, Status::red, "red"},     {45.1, Status::green, "green"}};
  for (const Row& r : rows) {
    // Row times are absolute while run() takes a duration, hence the subtraction. Rows must stay
    // in ascending order, because a negative duration runs no frame at all.
    run(r.at - Engine::get().clock().time());
    EXPECT_EQ(l.currentStatus, r.status) << "at " << r.at << " s";
    EXPECT_STREQ(lit(l), r.lamp) << "at " << r.at << " s";
  }
}

TEST_F(RoadRulesTest, LightSetToStartGreenIsGreenAtOnceAndShortPhasesFollow) {
  TraficLightController& l = light(Status::green, 5.f);
  run(0.02);
  EXPECT_EQ(l.currentStatus, Status::green);
  EXPECT_STREQ(lit(l), "green");
  // Entering green has already moved nextStatus on to the phase that follows it.
  EXPECT_EQ(l.nextStatus, Status::yellow);
  run(3.0);  // green lasts 5 - 2 s
  EXPECT_EQ(l.currentStatus, Status::yellow);
  run(2.0);
  EXPECT_EQ(l.currentStatus, Status::red);
  EXPECT_STREQ(lit(l), "red");
}

TEST_F(RoadRulesTest, CrossingLightsAreNeverGreenTogetherWhateverTheFrameLengths) {
  // One approach starts red, the crossing one green, as the city sets them.
  TraficLightController& a = light(Status::red);
  // The default 15 s gives red the same length as green plus yellow (13 + 2), so two lights
  // started in opposite phases can swap exactly at each change.
  TraficLightController& b = light(Status::green);
  // Uneven lengths make phase ends fall at varying points within a frame, so a light that drifted
  // by its overshoot would part from the other over the 20 cycles of 30 s.
  const double frames[] = {0.016, 0.033, 0.021, 0.1, 0.05};
  int together = 0, aGreen = 0, bGreen = 0;
  for (int i = 0; Engine::get().clock().time() < 20 * 30.0; ++i) {
    Engine::get().frame(frames[i % 5]);
    // Yellow counts as going too, so the check is stricter than the test's name: one light must be
    // red in every sampled frame.
    const bool goA = a.currentStatus != Status::red, goB = b.currentStatus != Status::red;
    together += goA && goB;
    aGreen += a.currentStatus == Status::green;
    bGreen += b.currentStatus == Status::green;
  }
  EXPECT_EQ(together, 0);
  // Without these two checks, lights stuck on red would pass the test.
  EXPECT_GT(aGreen, 0);
  EXPECT_GT(bGreen, 0);
}

TEST_F(RoadRulesTest, CarsRegisterInTheStoppingAreaAndForgetTheLightOnLeaving) {
  TraficLightController& l = light(Status::red);
  auto& area = l.object().addComponent<BoxCollider>();
  area.isTrigger = true;
  // Centred on the light at the origin, the area spans z from -10 to 10. At 10 m/s the car goes
  // from z = -30 to about -5 in 2.5 s, which is inside, and to about 25 after 3 s more, with its
  // rear at 23 and clear of the area.
  area.size = {4.f, 3.f, 20.f};
  // A car passing through: its "NPC" collider on a child of the car's object.
  auto& car = scene->createObject("Car");
  car.transform().setPosition({0.f, 1.f, -30.f});
  auto& body = car.addComponent<RigidBody>();
  body.useGravity = false;
  auto& vehicle = car.addComponent<TrafficSystemVehicle>();
  auto& npc = scene->createObject("Body", &car.transform());
  npc.setTag("NPC");
  npc.addComponent<BoxCollider>().size = {2.f, 1.f, 4.f};
  // Something untagged crossing the area is ignored.
  auto& other = scene->createObject("Crate");
  // Its centre line at x = 1.6 lies within the area's half width of 2, so the crate does cross the
  // volume and is ignored for lacking the tag, not for missing it.
  other.transform().setPosition({1.6f, 1.f, 30.f});
  auto& crateBody = other.addComponent<RigidBody>();
  crateBody.useGravity = false;
  other.addComponent<TrafficSystemVehicle>();
  scene->createObject("Box", &other.transform()).addComponent<BoxCollider>();

  run(0.1);
  body.setVelocity({0.f, 0.f, 10.f});
  crateBody.setVelocity({0.f, 0.f, -10.f});
  run(2.5);  // the car is inside
  EXPECT_EQ(vehicle.traficLightController.get(), &l);
  EXPECT_FALSE(vehicle.IsTrafficLightGreen());
  EXPECT_EQ(other.component<TrafficSystemVehicle>()->traficLightController.get(), nullptr);
  run(3.0);  // and out again
  EXPECT_GT(car.transform().position().z, 14.f);
  EXPECT_EQ(vehicle.traficLightController.get(), nullptr);
  // Only about 5.6 s have passed and red lasts 15 s, so the light is still red here. The true
  // result comes from the car having no light registered, not from a change of phase.
  EXPECT_TRUE(vehicle.IsTrafficLightGreen());
}

TEST_F(RoadRulesTest, StopSignNoticeShowsOnceAndGoesThreeSecondsAfterTheFirstExit) {
  GameController& g = controller();
  auto& sign = scene->createObject("StopSign").addComponent<StopSignTrigger>();
  auto& bus = scene->createObject("Bus");
  bus.setTag("Player");
  auto& busCollider = bus.addComponent<BoxCollider>();
  auto& car = scene->createObject("Car");
  car.setTag("NPC");
  auto& carCollider = car.addComponent<BoxCollider>();
  SceneObject& panel = *g.yellowInfoPanel;
  run(0.1);

  // The handler is called directly, so no body has to move through the sign and the tag on the
  // collider's object alone decides the outcome.
  sign.onTriggerLeave(carCollider);  // only the bus counts
  run(0.1);
  EXPECT_FALSE(panel.activeSelf());
  sign.onTriggerLeave(busCollider);
  run(1.5);
  sign.onTriggerLeave(busCollider);  // a second exit while the notice shows
  run(1.3);                          // 2.9 s after the first
  EXPECT_TRUE(panel.activeSelf());
  run(0.2);
  EXPECT_FALSE(panel.activeSelf());
  // This brings the time since the second exit to 1.3 + 0.2 + 2.0 = 3.5 s, longer than the notice
  // lasts. The counter below also catches a brief reappearance between two checks.
  run(2.0);  // past the second exit's timer: not shown again
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(panel.component<ShowCounter>()->shown, 1);
}

TEST_F(RoadRulesTest, BusFallingIntoTheSeaFailsTheMissionOnce) {
  GameController& g = controller();
  auto& sea = scene->createObject("Ocean");
  sea.transform().setPosition({0.f, -10.f, 0.f});
  sea.addComponent<OceanTrigger>();
  auto& volume = sea.addComponent<BoxCollider>();
  volume.isTrigger = true;
  // The volume reaches 5 m above and below y = -10, so its surface is at -5. The sections are 3 m
  // high and start with their undersides at -1.5, so they enter after falling 3.5 m.
  volume.size = {100.f, 10.f, 100.f};
  // A long bus of three tagged sections, and an AI car beside it.
  auto& bus = scene->createObject("Bus");
  bus.addComponent<RigidBody>().mass = 1000.f;
  // Each section has its own tagged collider under the one rigid body, so a single fall can bring
  // several entries into the volume, yet the panel may be switched on only once.
  for (int i = 0; i < 3; ++i) {
    auto& part = scene->createObject("Body", &bus.transform());
    part.setTag("Player");
    part.transform().setLocalPosition({0.f, 0.f, float(i) * 4.f});
    part.addComponent<BoxCollider>().size = {2.5f, 3.f, 4.f};
  }
  auto& car = scene->createObject("Car");
  car.transform().setPosition({20.f, 0.f, 0.f});
  car.setTag("NPC");
  car.addComponent<RigidBody>();
  car.addComponent<BoxCollider>();

  run(0.1);
  EXPECT_FALSE(g.missionFailedPanel->activeSelf());
  run(2.0);  // both sink into the volume
  EXPECT_LT(bus.transform().position().y, -6.f);
  EXPECT_TRUE(g.missionFailedPanel->activeSelf());
  EXPECT_EQ(g.missionFailedPanel->component<ShowCounter>()->shown, 1);
  // The failure leaves a named timer on the controller, and it must still be waiting at this
  // point.
  EXPECT_TRUE(g.timerPending("ShowMainMenu"));
}
