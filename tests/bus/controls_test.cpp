/*
 * Plays key presses and scripted axes through whole engine frames and checks what reaches the
 * toggles, doors, lamps and physics controller of a small hand-built scene. The fixture rebuilds
 * the engine and scene for each test, and the tests then add the components they exercise.
 * Shortcut keys act through KeyboardController, while driving input goes through DriverInput to a
 * BusPhysicsController set as its target. Input is queued first and takes effect only when a frame
 * runs, so the checks follow a call to frame(). PathFinder's route is static, so the reset test
 * clears it before and after use.
 */
#include <gtest/gtest.h>

#include "bus/bus_registration.hpp"
#include "bus/device_back_button.hpp"
#include "bus/door_controller.hpp"
#include "bus/driver_input.hpp"
#include "bus/keyboard_controller.hpp"
#include "bus/ui_button_target.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/selectable.hpp"
#include "play/game_controller.hpp"
#include "play/play_registration.hpp"
#include "road/path_finder.hpp"
#include "road/road_registration.hpp"
#include "road/waypoint.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"
#include "vehicle/vehicle_registration.hpp"

using namespace engine;

namespace {

// Stands in for the lamps and the menu: records the operations called on it by name.
struct Recorder : Component {
  // Entries keep the call order, so a test can check the sequence as well as the set of calls.
  std::vector<std::string> log;
  void left(bool on) { log.push_back(std::string("L") + (on ? "1" : "0")); }
  void right(bool on) { log.push_back(std::string("R") + (on ? "1" : "0")); }
  void back() { log.push_back("back"); }
};

// The pointers are borrowed from the scene and the engine, and TearDown resets the engine, so they
// hold only for the length of one test.
struct ControlsTest : ::testing::Test {
  Scene* scene = nullptr;
  Input* input = nullptr;
  SceneObject* bus = nullptr;
  Recorder* lamps = nullptr;
  Toggle* doorsToggle = nullptr;
  Toggle* handBrake = nullptr;
  GameController* game = nullptr;

  void SetUp() override {
    // The engine is a single shared instance, so state from an earlier test is dropped before the
    // component types are registered and the scene is built.
    Engine::get().reset();
    auto& r = Engine::get().registry();
    registerEngineComponents(r);
    vehicle::registerVehicleComponents(r);
    registerPlayComponents(r);
    registerBusComponents(r);
    registerRoadComponents(r);
    // Relays and buttons reach their target by operation name, so these strings have to match the
    // targetFunction values set in the tests.
    r.type<Recorder>("Recorder")
        .op("OnDirectionalLightLeftOnOff", &Recorder::left)
        .op("OnDirectionalLightRightOnOff", &Recorder::right)
        .op("Back", &Recorder::back);
    input = &Engine::get().addSystem(std::make_unique<Input>(false));
    Engine::get().scenes().setActive(std::make_unique<Scene>("controls"));
    scene = Engine::get().activeScene();

    game = &scene->createObject("GameController").addComponent<GameController>();
    game->redInfoPanel = &scene->createObject("RedInfoPanel");
    // Starts hidden, so a later activeSelf() of true can only come from the hand brake warning.
    game->redInfoPanel->setActive(false);
    doorsToggle = &scene->createObject("ToggleDoors").addComponent<Toggle>();
    handBrake = &scene->createObject("ToggleHandBrake").addComponent<Toggle>();

    auto& manager = scene->createObject("VehicleManager").addComponent<vehicle::VehicleManager>();
    bus = &scene->createObject("Bus");
    bus->addComponent<DoorController>();
    // The lamps hang below the bus. No test hands this recorder to KeyboardController, yet the
    // indicator calls arrive here.
    lamps = &scene->createObject("Lights", &bus->transform()).addComponent<Recorder>();
    manager.vehicles.emplace_back(bus);
    // Makes the bus, the one entry in the list, the current vehicle.
    manager.currentIndex = 0;
  }
  void TearDown() override { Engine::get().reset(); }

  // All keys of one call go down in the same frame and come up together in the next, so they count
  // as simultaneous. The release frame lets a following call with the same key register as a new
  // press.
  void press(std::initializer_list<Key> keys) {
    for (Key k : keys) input->queueKey(k, true);
    Engine::get().frame(0.02);
    for (Key k : keys) input->queueKey(k, false);
    Engine::get().frame(0.02);
  }
};

}  // namespace

TEST_F(ControlsTest, KeyboardIndicatorsKeepTheirOwnRecord) {
  scene->createObject("Keyboard").addComponent<KeyboardController>();
  press({Key::LeftShift});
  press({Key::LeftShift});
  press({Key::LeftShift});
  press({Key::RightShift});
  // Two entries per press: the opposite side is switched off first, then the pressed side is
  // flipped. Left three times gives R0 L1, R0 L0, R0 L1, and right then gives L0 R1. The off call
  // is sent even when that side is already dark.
  EXPECT_EQ(lamps->log, (std::vector<std::string>{"R0", "L1", "R0", "L0", "R0", "L1", "L0", "R1"}));
}

TEST_F(ControlsTest, FirstKeyInOrderActsDoorsBeforeHandBrake) {
  scene->createObject("Keyboard").addComponent<KeyboardController>();
  // Links the door toggle to the DoorController: the key flips the toggle, and the relay passes
  // the change to the bus by operation name.
  auto& relay = doorsToggle->object().addComponent<UiButtonTarget>();
  relay.target = bus;
  relay.targetFunction = "OnDoorOpenClose";
  auto* doors = bus->component<DoorController>();

  // Both keys arrive in one frame and only the doors react, so one frame carries out one shortcut.
  // Space has to be pressed again, alone, to set the hand brake.
  press({Key::D, Key::Space});
  EXPECT_TRUE(doorsToggle->isOn);
  EXPECT_TRUE(doors->doorOpened);  // through the toggle and its relay
  EXPECT_FALSE(handBrake->isOn);

  doorsToggle->setInteractable(false);  // boarding: keys still act through the toggles
  handBrake->setInteractable(false);
  press({Key::Space});
  EXPECT_TRUE(handBrake->isOn);
  // The toggle was on from the first press, so this one turns it off and the relay closes the
  // doors.
  press({Key::D});
  EXPECT_FALSE(doors->doorOpened);
  EXPECT_TRUE(lamps->log.empty());
}

TEST_F(ControlsTest, RelayPassesTheToggleValueAndIsNotDoubledBySceneBindings) {
  // No binding is added to the toggle here, so the L1 and L0 entries show that the relay component
  // listens to the toggle by itself.
  auto& relay = doorsToggle->object().addComponent<UiButtonTarget>();
  relay.target = &lamps->object();
  relay.targetFunction = "OnDirectionalLightLeftOnOff";
  doorsToggle->setIsOn(true);
  doorsToggle->setIsOn(false);
  EXPECT_EQ(lamps->log, (std::vector<std::string>{"L1", "L0"}));

  // A toggle whose scene file already binds the relay calls it once.
  auto& t = scene->createObject("ToggleLights");
  auto& tog = t.addComponent<Toggle>();
  // The binding is in place before the relay is added, so the relay meets a toggle that already
  // calls OnToggleChange on the same object.
  tog.onValueChanged.calls.push_back({Ref<SceneObject>(&t), "OnToggleChange", {}});
  auto& r2 = t.addComponent<UiButtonTarget>();
  r2.target = &lamps->object();
  r2.targetFunction = "OnDirectionalLightRightOnOff";
  tog.setIsOn(true);
  EXPECT_EQ(lamps->log.back(), "R1");
  // L1 and L0 from above plus a single R1. A relay called both by the binding and by its own
  // listener would make this 4.
  EXPECT_EQ(lamps->log.size(), 3u);
}

TEST_F(ControlsTest, BackKeyFiresOncePerPressAndNeverOnDesktop) {
  auto& back = scene->createObject("Back").addComponent<DeviceBackButton>();
  back.action = DeviceBackButton::Action::custom;
  back.targetObject = &lamps->object();
  back.functionTarget = "Back";
  // Two presses, the first held over three calls. Four of the values are true, but only two calls
  // may reach the target, so a held key does not repeat.
  for (bool held : {true, true, true, false, true, false, false})
    back.handleBackKey(held);
  EXPECT_EQ(lamps->log.size(), 2u);

  lamps->log.clear();
  // The same button is now driven by a real Escape key held over three frames instead of by direct
  // calls, and the custom action must stay silent.
  input->queueKey(Key::Escape, true);
  for (int i = 0; i < 3; ++i) Engine::get().frame(0.02);
  EXPECT_TRUE(lamps->log.empty());  // not a phone or tablet
  EXPECT_FALSE(Engine::get().quitRequested());
}

TEST_F(ControlsTest, RedPanelWarnsWhilePushingAgainstTheHandBrake) {
  auto& controller = bus->addComponent<vehicle::BusPhysicsController>();
  auto& driver = bus->addComponent<DriverInput>();
  driver.target = &controller;
  // With the brake on and no throttle the panel stays hidden; it takes both together to show it.
  handBrake->setIsOn(true);
  Engine::get().frame(0.02);
  EXPECT_FALSE(game->redInfoPanel->activeSelf());
  EXPECT_FLOAT_EQ(controller.handBrakeInput, 1.f);

  input->setScriptedAxis("Vertical", 0.6f);
  Engine::get().frame(0.02);
  EXPECT_TRUE(game->redInfoPanel->activeSelf());
  // The hand brake does not cut the throttle: 0.6 still reaches the controller while the warning
  // shows.
  EXPECT_FLOAT_EQ(controller.throttleInput, 0.6f);

  // The throttle axis is still at 0.6, so releasing the brake is what hides the panel.
  handBrake->setIsOn(false);
  Engine::get().frame(0.02);
  EXPECT_FALSE(game->redInfoPanel->activeSelf());
  EXPECT_FLOAT_EQ(controller.handBrakeInput, 0.f);

  input->setScriptedAxis("Horizontal", -1.f);
  Engine::get().frame(0.02);
  // The steering axis is not passed on one to one: a full -1 arrives as -0.5 here.
  EXPECT_FLOAT_EQ(controller.steerInput, -0.5f);
}

TEST_F(ControlsTest, EitherControlKeySelectsReverseInTwoPedalMode) {
  auto& controller = bus->addComponent<vehicle::BusPhysicsController>();
  auto& driver = bus->addComponent<DriverInput>();
  driver.target = &controller;
  // In this mode a negative Vertical is the brake pedal: -0.5 gives brake 0.5 and throttle 0.
  // While a Control key is held the same -0.5 becomes throttle -0.5 with brake 0.
  driver.continuousForwardReverse = false;
  input->setScriptedAxis("Vertical", -0.5f);
  for (Key ctrl : {Key::LeftControl, Key::RightControl}) {
    input->queueKey(ctrl, true);
    Engine::get().frame(0.02);
    EXPECT_FLOAT_EQ(controller.throttleInput, -0.5f) << (ctrl == Key::LeftControl ? "left" : "right");
    EXPECT_FLOAT_EQ(controller.brakeInput, 0.f);
    // Released before the other key is tried, so the right key is tested from the braking state
    // and not helped by the left one.
    input->queueKey(ctrl, false);
    Engine::get().frame(0.02);
    EXPECT_FLOAT_EQ(controller.throttleInput, 0.f) << "released: the pedal brakes again";
    EXPECT_FLOAT_EQ(controller.brakeInput, 0.5f);
  }
}

// Every key that moves a driving axis does nothing else, and every shortcut
// (indicators, doors, hand brake, camera view, reset) leaves the axes alone.
TEST_F(ControlsTest, NoKeyBothDrivesAndFiresAShortcut) {
  scene->createObject("Keyboard").addComponent<KeyboardController>();
  auto& relay = doorsToggle->object().addComponent<UiButtonTarget>();
  relay.target = bus;
  relay.targetFunction = "OnDoorOpenClose";
  auto& cam = scene->createObject("Camera").addComponent<vehicle::FollowCamera>();
  cam.target = bus;
  auto& controller = bus->addComponent<vehicle::BusPhysicsController>();
  auto& driver = bus->addComponent<DriverInput>();
  driver.target = &controller;
  controller.setEnabled(false);  // a reset request then stays visible
  Engine::get().frame(0.02);

  // Names the shortcuts whose effect shows in the current state. The string is empty while both
  // toggles are off, the lamp log is empty, the camera is in smoothFollow and no reset is
  // requested.
  auto shortcutsFired = [&] {
    std::string fired;
    if (doorsToggle->isOn) fired += " doors";
    if (handBrake->isOn) fired += " hand-brake";
    if (!lamps->log.empty()) fired += " indicators";
    if (cam.mode != vehicle::FollowCameraMode::smoothFollow) fired += " camera";
    if (driver.resetRequested) fired += " reset";
    return fired;
  };
  // Taken from the input system's own bindings rather than listed here, so a rebound driving key
  // is tested without touching this test.
  std::vector<Key> driving;
  for (bool h : {true, false})
    for (const auto* keys : {&input->axisKeys(h).negative, &input->axisKeys(h).positive})
      driving.insert(driving.end(), keys->begin(), keys->end());
  // Two axes with two directions give four keys. A changed count stops the test before the loop.
  ASSERT_EQ(driving.size(), 4u);
  for (Key k : driving) {
    input->queueKey(k, true);
    float moved = 0.f;
    for (int i = 0; i < 10; ++i) {
      Engine::get().frame(0.02);
      // Keeps the largest deflection over 0.2 s, since an axis may ramp up instead of jumping.
      // Absolute values are added so that either axis and either direction counts.
      moved = std::max(moved, std::fabs(input->axis("Horizontal")) + std::fabs(input->axis("Vertical")));
    }
    input->queueKey(k, false);
    // Gives the axes 0.6 s to come back to rest. The shortcut loop below expects a deflection of
    // exactly 0, so nothing may linger from the last driving key.
    for (int i = 0; i < 30; ++i) Engine::get().frame(0.02);
    EXPECT_GT(moved, 0.2f) << keyName(k) << " does not drive";
    EXPECT_EQ(shortcutsFired(), "") << keyName(k) << " drives and also fires a shortcut";
  }
  for (Key k : {Key::LeftShift, Key::RightShift, Key::D, Key::Space, Key::C, Key::Return}) {
    input->queueKey(k, true);
    float moved = 0.f;
    for (int i = 0; i < 10; ++i) {
      Engine::get().frame(0.02);
      moved = std::max(moved, std::fabs(input->axis("Horizontal")) + std::fabs(input->axis("Vertical")));
    }
    input->queueKey(k, false);
    Engine::get().frame(0.02);
    EXPECT_EQ(moved, 0.f) << keyName(k) << " is a shortcut and also drives";
    EXPECT_NE(shortcutsFired(), "") << keyName(k) << " does nothing";
  }
}

// Return puts the bus back on its lane at the last waypoint it passed, facing on
// along the route — wherever it ended up, however it lies.
TEST_F(ControlsTest, ResetKeyPutsTheBusOnItsLaneFacingTheRoute) {
  scene->createObject("Ground").addComponent<PlaneCollider>();
  // An L-shaped route: north 60 m, then east 60 m.
  const std::vector<Vec3> points{{0, 0, 0}, {0, 0, 30}, {0, 0, 60}, {30, 0, 60}, {60, 0, 60}};
  // The route is held in static members rather than in the scene, so it is emptied before this
  // test adds its own points.
  PathFinder::resetRouteState();
  for (size_t i = 0; i < points.size(); ++i) {
    auto& w = scene->createObject(Waypoint::nameForId(int(i)));
    w.transform().setPosition(points[i]);
    // The order of this list is the order of the route, which decides the heading at each point.
    PathFinder::arrayOfPath.emplace_back(&w.addComponent<Waypoint>());
  }
  SceneObject& real = vehicle::buildBus(*scene, "B", vehicle::VehicleTuning::cityBus(), {0, 0.3f, 0}, 0.f, false);
  auto& controller = *real.component<vehicle::BusPhysicsController>();
  auto& driver = real.addComponent<DriverInput>();
  driver.target = &controller;
  Engine::get().frame(0.02);

  // Where the bus is left and how it lies, then the waypoint and heading expected after the reset.
  // Yaw is in degrees, 0 along +z and 90 along +x.
  struct Case {
    Vec3 at;
    float yaw, roll;
    Vec3 wantPoint;
    float wantYaw;
  };
  // At (7, 41) the bus is beside the leg from z 30 to z 60, so it returns to (0, 30) heading 0. At
  // (44, 66) it is beside the leg from x 30 to x 60 and returns to (30, 60) heading 90. Past the
  // end it also gets (30, 60), the start of the last leg, not the final waypoint.
  for (const Case& c : {Case{{7, 0.5f, 41}, 200.f, 80.f, {0, 0, 30}, 0.f},   // on its side by the first leg
                        Case{{44, 0.5f, 66}, 90.f, 0.f, {30, 0, 60}, 90.f},  // off the kerb on the second
                        Case{{70, 0.5f, 58}, 300.f, 0.f, {30, 0, 60}, 90.f}}) {  // past the end
    real.transform().setPositionAndRotation(c.at, quatFromEuler({0.f, c.yaw, c.roll}));
    input->queueKey(Key::Return, true);
    Engine::get().frame(0.02);
    input->queueKey(Key::Return, false);
    // One second for the bus to settle on its wheels before position, tilt and speed are read.
    for (int i = 0; i < 50; ++i) Engine::get().frame(0.02);
    const Transform& t = real.transform();
    const Vec3 p = t.position();
    // Height is left out, because the bus rests above the waypoint's ground level.
    EXPECT_LT(glm::length(Vec3(p.x, 0, p.z) - c.wantPoint), 0.5f) << "reset from " << c.at.x << "," << c.at.z;
    EXPECT_GT(glm::dot(t.up(), kUp), 0.99f) << "not upright";
    // The x component comes first so that the angle is measured from +z, like the yaw values in
    // the table.
    const float yaw = glm::degrees(std::atan2(t.forward().x, t.forward().z));
    // The remainder folds the difference into -180 to 180, so 359 against 0 counts as 1 degree
    // off.
    EXPECT_NEAR(std::remainder(yaw - c.wantYaw, 360.f), 0.f, 2.f) << "not facing along the route";
    EXPECT_LT(glm::length(controller.body()->velocity()), 0.5f);
  }
  PathFinder::resetRouteState();
}
