#include <gtest/gtest.h>

#include <string>

#include "bus/door_controller.hpp"
#include "bus/gauges.hpp"
#include "bus/lights_controller.hpp"
#include "bus/steering_wheel_controller.hpp"
#include "bus/trailer_controller.hpp"
#include "content/bus_models.hpp"
#include "content/game_scene.hpp"
#include "content/game_scene_checks.hpp"
#include "content/passengers.hpp"
#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_file.hpp"
#include "maps/vantu_minimap.hpp"
#include "maps/vantu_pause.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_waypoint.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "tests/content/game_scene_fixture.hpp"

using namespace content;
using engine::SceneObject;
using engine::Vec3;

// The checks name the object and the rule for the faults content can have.
// The driver input halves the steering axis. At full axis every bus must still
// turn tightly enough for the city's corners, which leave about 10 m between
// the end of one lane and the turn onto the next.
TEST(BusTuning, FullAxisTurnsTightEnoughForTheCityCorners) {
  for (const content::BusLook& l : content::busLooks()) {
    float front = -1e9f, rear = 1e9f;
    for (const vehicle::WheelSpec& w : l.tuning.wheels) {
      if (w.steered) front = std::max(front, w.position.z);
      if (w.driven) rear = std::min(rear, w.position.z);
    }
    const float wheelAngle = glm::radians(0.5f * l.tuning.maxSteerAngle);
    const float radius = (front - rear) / std::tan(wheelAngle);
    EXPECT_LT(radius, 11.f) << l.displayName;
    EXPECT_LT(glm::degrees(wheelAngle), 45.f) << l.displayName;
  }
}

TEST_F(GameSceneFixture, ChecksNameTheBrokenObject) {
  struct Case {
    const char* what;
    void (*breakIt)(engine::Scene&);
    const char* object;
  };
  const Case cases[] = {
      {"door leaf with both directions",
       [](engine::Scene& s) { s.findObject("FrontDoor01", true)->setName("FrontDoor0102"); }, "FrontDoor0102"},
      {"path volume out of order",
       [](engine::Scene& s) {
         s.findObject("SCHOOL_BUS", true)->transform().findDescendant("Waypoint03")->object()
             .component<PassengerWaypoint>()->nextIndex = 2;
       },
       "SCHOOL_BUS/PassengerWaypoints/Waypoint03"},
      {"carousel button without highlight",
       [](engine::Scene& s) {
         s.findObject("ContentsView", true)->transform().findChild("NFL_TEAM_BUS")->findChild("Selected")
             ->object().setName("Chosen");
       },
       "NFL_TEAM_BUS"},
      {"bus without its seats",
       [](engine::Scene& s) {
         s.findObject("TRAVEL_RED_BUS", true)->transform().findChild("PassengerSeat")->object().setName("Seats");
       },
       "TRAVEL_RED_BUS"},
  };
  for (const Case& c : cases) {
    registerAll();
    engine::Scene scene("GameScene");
    buildGameScene(scene, buildCityLayout());
    ASSERT_EQ(allErrors(validateGameContent(scene)), "") << "before breaking: " << c.what;
    c.breakIt(scene);
    const std::string errors = allErrors(validateGameContent(scene));
    EXPECT_NE(errors.find(c.object), std::string::npos) << c.what << ":\n" << errors;
  }
}

namespace {

// Whether a standing passenger (a capsule of radius 0.25 from its feet up) overlaps the box volume.
bool overlaps(const engine::BoxCollider& box, const Vec3& feet, float height) {
  const Vec3 p = box.transform().inverseTransformPoint(feet) - box.center;
  const Vec3 h = box.size * 0.5f;
  return std::abs(p.x) < h.x + 0.25f && std::abs(p.z) < h.z + 0.25f && p.y < h.y && p.y + height > -h.y;
}

}  // namespace

// The walk along the passenger's own facing, with the templates' speed and
// turning rate, over each bus's real path: passengers called from every place
// of a stop, facing any way, cross the four volumes in order and sit down.
TEST_F(GameSceneFixture, EveryPassengerReachesTheSeatsAlongEachBusPath) {
  const float dt = engine::Engine::get().clock().fixedStep();
  for (const BusLook& look : busLooks()) {
    for (float busYaw : {0.f, 137.f}) {
      engine::Scene scene("walk");
      MeshList meshes;
      SceneObject& root = scene.createObject("Root");
      BuiltBus built = buildBus(scene, look, root.transform(), Pose{{20.f, 0.f, -40.f}, busYaw}, meshes);
      engine::Transform* group = built.bus->transform().findChild("PassengerWaypoints");
      ASSERT_TRUE(group);
      std::vector<engine::BoxCollider*> volumes;
      for (size_t k = 0; k < 4; ++k) volumes.push_back(group->child(k).object().component<engine::BoxCollider>());
      const float door = look.doorZ.front();
      // Where waiting passengers stand when the bus has pulled in: 2.5 to 6 m out
      // from its side, up to 9 m ahead of or behind the front door.
      for (float out : {2.5f, 4.f, 6.f})
        for (float along : {-9.f, -4.f, 0.f, 4.f, 9.f})
          for (float facing : {-90.f, 0.f, 90.f, 180.f}) {
            SceneObject& p = scene.createObject("Passenger");
            auto& c = p.addComponent<PassengerController>();
            c.walkingSpeed = kPassengerWalkingSpeed;
            c.lookAtSpeed = kPassengerLookAtSpeed;
            for (size_t k = 0; k < 4; ++k) c.listOfWaypoints[k] = &group->child(k).object();
            const Vec3 start = built.bus->transform().transformPoint({look.width * 0.5f + out, 0.02f, door + along});
            p.transform().setPositionAndRotation(
                start, engine::quatFromEuler({0.f, busYaw + facing, 0.f}));
            c.walking = true;
            float t = 0.f;
            while (c.waypointIndex < 4 && t < 60.f) {
              c.LookAt();
              c.Walk();
              t += dt;
              const int k = c.waypointIndex;
              if (overlaps(*volumes[size_t(k)], p.transform().position(), 1.7f)) c.waypointIndex = k + 1;
            }
            EXPECT_EQ(c.waypointIndex, 4) << vehiclePrefabName(look.id) << " yaw " << busYaw << " from (" << out
                                          << ", " << along << ") facing " << facing << ": stuck heading for point "
                                          << c.waypointIndex + 1;
            scene.destroy(p);
            scene.flushDestroyed();
          }
    }
  }
}

// Door leaves swing outwards: "01" leaves are hinged at the front edge and
// turn to negative yaw, "02" at the rear edge and turn to positive yaw, so an
// open leaf stands clear of the doorway on the kerb side.
TEST_F(GameSceneFixture, DoorLeavesOpenOutwardsOnTheKerbSide) {
  engine::Scene scene("doors");
  MeshList meshes;
  SceneObject& root = scene.createObject("Root");
  for (const BusLook& look : busLooks()) {
    BuiltBus b = buildBus(scene, look, root.transform(), Pose{{0.f, 0.f, 0.f}, 0.f}, meshes);
    ASSERT_FALSE(b.doors.empty());
    for (engine::Transform* leaf : b.doors) {
      const bool first = leaf->object().name().find("01") != std::string::npos;
      DoorController::setLeafYaw(*leaf, first ? 275.f : 85.f);
      engine::Transform* panel = leaf->findChild("Leaf");
      ASSERT_TRUE(panel);
      const Vec3 inBus = b.bus->transform().inverseTransformPoint(panel->position());
      EXPECT_GT(inBus.x, look.width * 0.5f + 0.1f) << leaf->object().path();
    }
  }
}

// Every bus carries its lamps' controller with every group filled and lit looks
// that glow, a cab steering wheel that turns with its own bus, and the
// articulated bus a trailer brake on its front section.
TEST_F(GameSceneFixture, EveryBusHasItsLampsCabWheelAndTrailerBrake) {
  engine::Scene scene("GameScene");
  buildGameScene(scene, buildCityLayout());
  for (VehiclePrefabNames id : allBuses()) {
    const std::string name = vehiclePrefabName(id);
    SCOPED_TRACE(name);
    SceneObject* bus = scene.findObject(name, true);
    ASSERT_TRUE(bus);
    engine::Transform* lightsT = bus->transform().findChild("Lights");
    ASSERT_TRUE(lightsT);
    auto* lights = lightsT->object().component<LightsController>();
    ASSERT_TRUE(lights);
    for (auto* group : {&lights->listOfDirectionalLightLeft, &lights->listOfDirectionalLightRight,
                        &lights->listOfBackNightLight, &lights->listOfFrontNightLight, &lights->listOfRearLight,
                        &lights->listOfBrakeLight}) {
      ASSERT_FALSE(group->empty());
      for (auto& lamp : *group) ASSERT_TRUE(lamp && lamp->component<engine::MeshRenderer>());
    }
    for (auto* lit : {&lights->materialDirecionalLight, &lights->materialBackNightLight,
                      &lights->materialFrontNightLight, &lights->materialRearLight, &lights->materialBrakeLight}) {
      ASSERT_TRUE(*lit);
      EXPECT_GT((*lit)->emission.r + (*lit)->emission.g + (*lit)->emission.b, 0.5f) << (*lit)->name;
    }
    auto* wheel = bus->component<vehicle::BusPhysicsController>();
    engine::Transform* column = bus->transform().findDescendant("SteeringColumn");
    ASSERT_TRUE(column);
    auto* turn = column->object().component<SteeringWheelController>();
    ASSERT_TRUE(turn && turn->steeringWheel);
    EXPECT_EQ(turn->vehicleController.get(), wheel);
    const bool articulated = name == "ARTICULATED_MOTOR_BUS";
    auto* trailer = bus->component<TrailerController>();
    EXPECT_EQ(trailer != nullptr, articulated);
    if (trailer) {
      ASSERT_TRUE(trailer->trailer);
      EXPECT_NE(trailer->trailer.get(), wheel);
    }
  }
}

// The minimap's window is centred on the bus's place on the route texture, and
// the gauges carry their needles and numbers.
TEST_F(GameSceneFixture, MinimapWindowCentresOnTheBusAndGaugesAreWired) {
  engine::Scene scene("GameScene");
  buildGameScene(scene, buildCityLayout());
  auto* mini = scene.findComponent<VantuMinimap>(true);
  ASSERT_TRUE(mini && mini->map && mini->arrow);
  EXPECT_GT(mini->mapScale, 0.f);
  EXPECT_LE(mini->mapScale, 0.2f) << "zoomed in far enough to read the route";
  for (Vec3 p : {Vec3(0.f), Vec3(-1500.f, 4.f, 900.f), Vec3(1800.f, 0.f, -1700.f)}) {
    mini->place(p, 0.f);
    const engine::Vec4 w = mini->minimapPosition;
    EXPECT_NEAR(w.x + w.z * 0.5f, p.x / 4490.f + 0.4975f, 1e-5f);
    EXPECT_NEAR(w.y + w.w * 0.5f, p.z / 4500.f + 0.47225f, 1e-5f);
  }
  EXPECT_TRUE(scene.findComponent<MiniMapCopyRect>(true));
  auto* speed = scene.findComponent<SpeedometerController>(true);
  auto* rpm = scene.findComponent<TachometerController>(true);
  ASSERT_TRUE(speed && rpm);
  EXPECT_EQ(speed->object().name(), "Speedometer");
  EXPECT_EQ(rpm->object().name(), "Tachometer");
  EXPECT_TRUE(speed->textSpeed && speed->imageNeedle && rpm->textRMP && rpm->imageNeedle);
  auto* pause = scene.findComponent<VantuPause>(true);
  ASSERT_TRUE(pause && pause->pauseMapImage && pause->miniMapImage && pause->arrow && pause->pausePanel);
  EXPECT_FALSE(pause->pausePanel->activeSelf());
}
