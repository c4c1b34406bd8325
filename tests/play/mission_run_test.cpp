/*
 * Runs a mission's course from locking the bus at a stop to the return to the garage, on a scene
 * built by hand. LockBus and ReleaseBus bracket the boarding; the release that brings
 * totalStopPointsCount to zero completes the mission, while MissionFailed ends it early. Both
 * endings show a panel and return to the menu three seconds later, so the tests step engine frames
 * to reach either side of that moment. ShowMainMenu can also be called directly and then cleans up
 * whatever state the mission was in. Much of that state is static, so each test sets the values it
 * depends on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/selectable.hpp"
#include "missions/mission_registration.hpp"
#include "missions/vehicle_config.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "play/play_registration.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/road_registration.hpp"
#include "road/waypoint.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"
#include "vehicle/vehicle_registration.hpp"

using namespace engine;

namespace {

// A game scene cut down to what the mission run touches: panels, the two HUD
// toggles, a main camera with its follow camera, one bus in the vehicle manager.
struct MissionRunTest : ::testing::Test {
  Scene* scene = nullptr;
  GameController* game = nullptr;
  SceneObject* bus = nullptr;
  SceneObject* camera = nullptr;
  vehicle::FollowCamera* follow = nullptr;
  Toggle* doors = nullptr;
  Toggle* handBrake = nullptr;
  // The process id in the name keeps test processes running side by side from sharing one settings
  // file.
  std::string settingsPath;

  void SetUp() override {
    Engine::get().reset();
    auto& r = Engine::get().registry();
    registerEngineComponents(r);
    vehicle::registerVehicleComponents(r);
    registerRoadComponents(r);
    registerMissionComponents(r);
    registerPlayComponents(r);
    settingsPath = (std::filesystem::temp_directory_path() /
                    ("stopline-run-" + std::to_string(::getpid()) + ".json")).string();
    // A file left by an earlier run has to go before the store opens it, or old unlock keys would
    // be loaded and mistaken for new ones.
    std::filesystem::remove(settingsPath);
    Engine::get().settings().open(settingsPath);
    Engine::get().scenes().setActive(std::make_unique<Scene>("run"));
    scene = Engine::get().activeScene();

    auto& gcObj = scene->createObject("GameController");
    game = &gcObj.addComponent<GameController>();
    game->mainMenu = &scene->createObject("MainMenu");
    game->gameHUD = &scene->createObject("GameHUD");
    game->missionFailedPanel = &panel("MissionFailedPanel");
    game->greenInfoPanel = &panel("GreenInfoPanel");
    game->redInfoPanel = &panel("RedInfoPanel");
    game->yellowInfoPanel = &panel("YellowInfoPanel");
    game->mobileControl = &scene->createObject("MobileControl").addComponent<Canvas>();
    // The panels are handed to the controller through its fields, but the two toggles are not:
    // they are only created under the HUD, and the controller has to find them there itself.
    doors = &toggle("ToggleDoors");
    handBrake = &toggle("ToggleHandBrake");

    camera = &scene->createObject("MainCamera");
    camera->addComponent<Camera>().isMain = true;
    follow = &camera->addComponent<vehicle::FollowCamera>();

    auto& manager = scene->createObject("VehicleManager").addComponent<vehicle::VehicleManager>();
    bus = &scene->createObject("URBAN_NEW_YORK_BUS");
    // LockBus hangs the camera on this pivot with a local position of zero. With the bus at the
    // origin the camera then stands at a height of 2, which the release test checks.
    scene->createObject("PivotBordingCamera", &bus->transform()).transform().setLocalPosition({0.f, 2.f, 3.f});
    manager.vehicles.emplace_back(bus);
    // The manager's current vehicle is the entry at this index, so a test can change the bus in
    // play by replacing vehicles[0].
    manager.currentIndex = 0;
    manager.followCamera = follow;
  }
  void TearDown() override {
    Engine::get().reset();
    // Deleted after the reset, so that anything the engine might still write while shutting down
    // is removed as well.
    std::filesystem::remove(settingsPath);
  }

  // Panels start hidden, so finding one active later proves that the code under test showed it.
  SceneObject& panel(const char* name) {
    auto& p = scene->createObject(name, &game->gameHUD->transform());
    p.setActive(false);
    return p;
  }
  Toggle& toggle(const char* name) {
    return scene->createObject(name, &game->gameHUD->transform()).addComponent<Toggle>();
  }
  // Advances in whole frames of 0.02 s. Adding 0.5 rounds to the nearest count, since a quotient
  // such as 2.9 / 0.02 may come out just under 145 and would lose a frame when cut off.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) Engine::get().frame(0.02);
  }
  // A garage menu whose selected bus is `bus`, on mission `index` of three.
  VehicleConfig& menuWith(int index) {
    auto& cfg = bus->addComponent<VehicleConfig>();
    auto& menu = scene->createObject("MainMenuController").addComponent<MainMenuController>();
    menu.activeVehicle = &cfg;
    // The frame has to come before the missions are assigned, or the catalogue read at start could
    // replace them.
    run(0.02);  // starts: the catalogue reads (no files here), then we give it missions
    cfg.vehicleName = "New York";
    cfg.missions = std::vector<MissionConfig>(3);
    for (int i = 0; i < 3; ++i) (*cfg.missions)[static_cast<size_t>(i)].MissionNumber = i + 1;
    // The index counts from 0 while MissionNumber counts from 1, so index 0 is mission number 1.
    cfg.actual_mission_number = index;
    return cfg;
  }
  // Reads the file itself, not the store in memory, to show what would survive a quit. A file that
  // does not exist gives an empty string.
  std::string settingsFile() const {
    std::ifstream in(settingsPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

// With three stops left, one release lowers the count to 2 and the mission goes on: no green panel
// and no unlock.
TEST_F(MissionRunTest, LockHoldsTheBusAndReleaseCountsTheStop) {
  GameController::totalStopPointsCount = 3;
  GameController::LockBus();
  EXPECT_TRUE(GameController::isBusLocked);
  EXPECT_FALSE(doors->interactable);
  EXPECT_FALSE(handBrake->interactable);
  EXPECT_TRUE(handBrake->isOn);
  EXPECT_FALSE(follow->enabled());
  ASSERT_NE(camera->transform().parent(), nullptr);
  EXPECT_EQ(camera->transform().parent()->object().name(), "PivotBordingCamera");
  EXPECT_EQ(camera->transform().localPosition(), Vec3(0.f));

  // Opened by hand so that the release has something to close; a toggle already off would pass the
  // check below without being touched.
  doors->setIsOn(true);
  GameController::ReleaseBus();
  EXPECT_FALSE(GameController::isBusLocked);
  EXPECT_TRUE(doors->interactable);
  EXPECT_TRUE(handBrake->interactable);
  EXPECT_FALSE(doors->isOn);     // closes the doors
  EXPECT_TRUE(handBrake->isOn);  // the driver releases it
  EXPECT_EQ(camera->transform().parent(), nullptr);
  EXPECT_NEAR(camera->transform().position().y, 2.f, 1e-5f);  // keeps its world pose
  EXPECT_TRUE(follow->enabled());
  EXPECT_EQ(GameController::totalStopPointsCount, 2);
  EXPECT_FALSE(game->greenInfoPanel->activeSelf());
  EXPECT_FALSE(GameController::unlockNext);
}

// The count falls from 1 to 0, which completes the mission. The unlock is written immediately, but
// the move to the next mission waits for the return to the menu.
TEST_F(MissionRunTest, LastReleaseCompletesStoresTheUnlockAtOnceAndReturnsAfterThreeSeconds) {
  VehicleConfig& cfg = menuWith(0);
  MainMenuController::gameStatus = GameStatus::game_play;
  GameController::totalStopPointsCount = 1;
  GameController::ReleaseBus();

  EXPECT_TRUE(game->greenInfoPanel->activeSelf());
  EXPECT_TRUE(GameController::unlockNext);
  // The key is built from the bus object's name, not from vehicleName, and finishing index 0
  // stores the one ending in 1.
  EXPECT_EQ(Engine::get().settings().getInt("MISSION_URBAN_NEW_YORK_BUS_1"), 1);
  // Already on disk: quitting during the three seconds keeps the unlock.
  EXPECT_NE(settingsFile().find("\"MISSION_URBAN_NEW_YORK_BUS_1\""), std::string::npos);

  // 2.9 s is just before the return and the further 0.2 s takes it to 3.1 s, so the delay is
  // pinned down from both sides.
  run(2.9);
  EXPECT_TRUE(game->greenInfoPanel->activeSelf());
  run(0.2);
  EXPECT_FALSE(game->greenInfoPanel->activeSelf());
  EXPECT_EQ(MainMenuController::gameStatus, GameStatus::main_menu);
  EXPECT_EQ(cfg.actual_mission_number, 1);  // the menu moved on to the next mission
  EXPECT_FALSE(GameController::unlockNext);  // once only

  // A failure in the next mission before any stop is served stays on that mission.
  GameController::MissionFailed();
  // unlockNext was cleared by the first return, so this one must leave the index at 1 instead of
  // moving on to 2.
  run(3.1);
  EXPECT_EQ(cfg.actual_mission_number, 1);
}

TEST_F(MissionRunTest, RepeatedFailuresShowThePanelOnceAndReturnOnceWithoutUnlock) {
  run(0.02);  // the controller has started
  // Hidden only after the controller has started, so that nothing done at its start can bring the
  // menu back and pass for the return.
  game->mainMenu->setActive(false);
  for (int i = 0; i < 5; ++i) {
    GameController::MissionFailed();
    run(0.1);
  }
  EXPECT_TRUE(game->missionFailed);
  EXPECT_TRUE(game->missionFailedPanel->activeSelf());
  run(2.45);  // 2.95 s after the first fall
  EXPECT_FALSE(game->mainMenu->activeSelf());
  run(0.1);
  EXPECT_TRUE(game->mainMenu->activeSelf());
  EXPECT_FALSE(game->missionFailedPanel->activeSelf());
  EXPECT_FALSE(game->missionFailed);
  EXPECT_FALSE(game->gameHUD->activeSelf());

  // Hiding the menu again and waiting longer than the three seconds would expose a second timer,
  // because its return would bring the menu back.
  game->mainMenu->setActive(false);
  run(4.0);
  EXPECT_FALSE(game->mainMenu->activeSelf());  // no second return was scheduled
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix:
  // a failed mission stores no unlock under any key.
  for (const auto& [key, value] : Engine::get().settings().entries())
    EXPECT_EQ(key.rfind("MISSION_", 0), std::string::npos) << key;
}

// Each panel has its own state: hiding red twice leaves yellow up. Hiding the failure panel is
// what would schedule the return, so doing it while the panel is down must not start the timer.
TEST_F(MissionRunTest, PanelsShowAndHideOnlyOnChange) {
  GameController::ShowRedInfoPanel(true);
  GameController::ShowYellowInfoPanel(true);
  EXPECT_TRUE(game->redInfoPanel->activeSelf());
  EXPECT_TRUE(game->yellowInfoPanel->activeSelf());
  GameController::ShowRedInfoPanel(false);
  GameController::ShowRedInfoPanel(false);
  EXPECT_FALSE(game->redInfoPanel->activeSelf());
  EXPECT_TRUE(game->yellowInfoPanel->activeSelf());
  GameController::ShowMissionFailedPanel(false);  // not up: nothing is scheduled
  EXPECT_FALSE(game->timerPending("ShowMainMenu"));
}

// The articulated bus is three bodies under one parent. The parent takes the garage pose, and each
// part goes back to its own fixed offset below it, so the set is coupled correctly wherever it was
// left.
TEST_F(MissionRunTest, ReturningPutsTheArticulatedSetBackInTheGarageAtRest) {
  auto& set = scene->createObject("ArticulatedSet");
  auto& tractor = scene->createObject(GameController::kArticulatedBusName, &set.transform());
  auto& con = scene->createObject("Conection", &set.transform());
  auto& trailer = scene->createObject("Trailer", &set.transform());
  RigidBody* bodies[3];
  SceneObject* parts[3] = {&tractor, &con, &trailer};
  for (int i = 0; i < 3; ++i) {
    bodies[i] = &parts[i]->addComponent<RigidBody>();
    // A pose far from the resting one for each part, so the exact comparisons below can hold only
    // if the return really wrote the local poses.
    parts[i]->transform().setLocalPosition({3.f, -7.f, 11.f});
    parts[i]->transform().setLocalEulerAngles({0.f, 40.f, 5.f});
  }
  // From here the tractor is the current vehicle, which is how the return comes to handle the
  // whole set instead of a single bus.
  vehicle::VehicleManager::instance->vehicles[0] = &tractor;
  set.transform().setPosition({500.f, 0.f, 900.f});
  run(0.04);  // the bodies enter the world
  for (RigidBody* b : bodies) b->setVelocity({4.f, 0.f, 9.f});

  MainMenuController::currenBusMenuPosition = {10.f, 0.5f, -20.f};
  MainMenuController::currenBusMenuRotation = quatFromEuler({0.f, 90.f, 0.f});
  game->ShowMainMenu();

  EXPECT_NEAR(glm::distance(set.transform().position(), Vec3(10.f, 0.5f, -20.f)), 0.f, 1e-4f);
  // A yaw of 90 degrees turns the forward direction from +Z to +X, so the dot product with +X is 1
  // when the garage rotation was applied.
  EXPECT_NEAR(glm::dot(set.transform().forward(), Vec3(1.f, 0.f, 0.f)), 1.f, 1e-5f);
  EXPECT_EQ(tractor.transform().localPosition(), Vec3(0.f));
  EXPECT_EQ(tractor.transform().localRotation(), Quat(1.f, 0.f, 0.f, 0.f));
  EXPECT_EQ(con.transform().localPosition(), Vec3(0.02660655f, 1.697917f, -2.179948f));
  EXPECT_EQ(trailer.transform().localPosition(), Vec3(0.02813694f, 1.697917f, -6.294816f));
  EXPECT_EQ(trailer.transform().localRotation(), Quat(1.f, 0.f, 0.f, 0.f));
  // Moving the transforms does not stop the bodies. Their speed has to be cleared too, or the set
  // would roll out of its garage place on the next step.
  for (RigidBody* b : bodies) {
    EXPECT_EQ(b->velocity(), Vec3(0.f));
    EXPECT_EQ(b->angularVelocity(), Vec3(0.f));
  }
}

// Leaving in the middle of boarding must undo what ReleaseBus would have undone, plus what
// boarding left in the scene: the seated figures and the route line, both found by tag. The follow
// camera is the difference: a release turns it back on, the return to the menu leaves it off.
TEST_F(MissionRunTest, ReturningClearsBoardingSeatsAndTheRouteLine) {
  bus->transform().setPosition({50.f, 0.f, 50.f});
  MainMenuController::currenBusMenuPosition = {1.f, 0.f, 2.f};
  MainMenuController::currenBusMenuRotation = Quat(1.f, 0.f, 0.f, 0.f);
  GameController::LockBus();  // a quit from the pause panel mid-boarding
  PassengerSpawner::passengersCount = 3;
  PassengerController::CURRENT_SEAT = 7;
  // Held through Refs because the return destroys these objects; a plain pointer could not tell
  // that they are gone.
  Ref<SceneObject> seated(&scene->createObject("Seated"));
  seated->setTag("Seat");
  Ref<SceneObject> line(&scene->createObject("RouteLine"));
  line->setTag("LineRenderer");

  game->ShowMainMenu();
  scene->flushDestroyed();
  EXPECT_FALSE(seated);
  EXPECT_FALSE(line);
  EXPECT_FALSE(GameController::isBusLocked);
  EXPECT_EQ(PassengerSpawner::passengersCount, 0);
  EXPECT_EQ(PassengerController::CURRENT_SEAT, 1);  // the next mission fills Seat01 again
  EXPECT_TRUE(doors->interactable);
  EXPECT_TRUE(handBrake->interactable);
  EXPECT_EQ(bus->transform().position(), Vec3(1.f, 0.f, 2.f));
  EXPECT_FALSE(game->mobileControl->enabled());
  EXPECT_FALSE(follow->enabled());
  EXPECT_EQ(follow->mode, vehicle::FollowCameraMode::smoothFollow);
}

// Before its waypoints have started, a route still knows its stops through the stop
// objects: the next stop is the first marked one, as marking them found it.
TEST_F(MissionRunTest, NextStopIsFoundThroughTheStopObjectBeforeWaypointsStart) {
  std::vector<Waypoint*> route;
  for (int i = 0; i < 3; ++i) {
    auto& w = scene->createObject("WayPoint_" + std::to_string(i)).addComponent<Waypoint>();
    auto& stopObject = scene->createObject("Stop" + std::to_string(i));
    stopObject.addComponent<BusStop>().stopHere = i == 1;
    w.busStop = &stopObject;
    // No frame has run, so the waypoints have not filled in busStopComponent. This guards the
    // premise: with the component set, the lookup through the stop object would not be exercised.
    ASSERT_FALSE(w.busStopComponent);
    route.push_back(&w);
  }
  PathFinder::arrayOfPath.clear();
  for (Waypoint* w : route) PathFinder::arrayOfPath.emplace_back(w);
  PathFinder::nextWaypoint.reset();
  // Only index 1 of the three stops is marked, so the search has to pass over the unmarked first
  // one and stop at route[1].
  GameController::SetNextWaypoint();
  EXPECT_EQ(PathFinder::nextWaypoint.get(), route[1]);
  // The path is static and outlives the scene, so it is emptied here rather than left holding this
  // test's waypoints.
  PathFinder::arrayOfPath.clear();
}
