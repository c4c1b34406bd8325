#include <gtest/gtest.h>

#include "bus/bus_registration.hpp"
#include "bus/device_back_button.hpp"
#include "bus/door_controller.hpp"
#include "bus/driver_input.hpp"
#include "bus/keyboard_controller.hpp"
#include "bus/ui_button_target.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/selectable.hpp"
#include "play/game_controller.hpp"
#include "play/play_registration.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/vehicle_manager.hpp"
#include "vehicle/vehicle_registration.hpp"

using namespace engine;

namespace {

// Stands in for the lamps and the menu: records the operations called on it by name.
struct Recorder : Component {
  std::vector<std::string> log;
  void left(bool on) { log.push_back(std::string("L") + (on ? "1" : "0")); }
  void right(bool on) { log.push_back(std::string("R") + (on ? "1" : "0")); }
  void back() { log.push_back("back"); }
};

struct ControlsTest : ::testing::Test {
  Scene* scene = nullptr;
  Input* input = nullptr;
  SceneObject* bus = nullptr;
  Recorder* lamps = nullptr;
  Toggle* doorsToggle = nullptr;
  Toggle* handBrake = nullptr;
  GameController* game = nullptr;

  void SetUp() override {
    Engine::get().reset();
    auto& r = Engine::get().registry();
    registerEngineComponents(r);
    vehicle::registerVehicleComponents(r);
    registerPlayComponents(r);
    registerBusComponents(r);
    r.type<Recorder>("Recorder")
        .op("OnDirectionalLightLeftOnOff", &Recorder::left)
        .op("OnDirectionalLightRightOnOff", &Recorder::right)
        .op("Back", &Recorder::back);
    input = &Engine::get().addSystem(std::make_unique<Input>(false));
    Engine::get().scenes().setActive(std::make_unique<Scene>("controls"));
    scene = Engine::get().activeScene();

    game = &scene->createObject("GameController").addComponent<GameController>();
    game->redInfoPanel = &scene->createObject("RedInfoPanel");
    game->redInfoPanel->setActive(false);
    doorsToggle = &scene->createObject("ToggleDoors").addComponent<Toggle>();
    handBrake = &scene->createObject("ToggleHandBrake").addComponent<Toggle>();

    auto& manager = scene->createObject("VehicleManager").addComponent<vehicle::VehicleManager>();
    bus = &scene->createObject("Bus");
    bus->addComponent<DoorController>();
    lamps = &scene->createObject("Lights", &bus->transform()).addComponent<Recorder>();
    manager.vehicles.emplace_back(bus);
    manager.currentIndex = 0;
  }
  void TearDown() override { Engine::get().reset(); }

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
  EXPECT_EQ(lamps->log, (std::vector<std::string>{"R0", "L1", "R0", "L0", "R0", "L1", "L0", "R1"}));
}

TEST_F(ControlsTest, FirstKeyInOrderActsDoorsBeforeHandBrake) {
  scene->createObject("Keyboard").addComponent<KeyboardController>();
  auto& relay = doorsToggle->object().addComponent<UiButtonTarget>();
  relay.target = bus;
  relay.targetFunction = "OnDoorOpenClose";
  auto* doors = bus->component<DoorController>();

  press({Key::D, Key::Space});
  EXPECT_TRUE(doorsToggle->isOn);
  EXPECT_TRUE(doors->doorOpened);  // through the toggle and its relay
  EXPECT_FALSE(handBrake->isOn);

  doorsToggle->setInteractable(false);  // boarding: keys still act through the toggles
  handBrake->setInteractable(false);
  press({Key::Space});
  EXPECT_TRUE(handBrake->isOn);
  press({Key::D});
  EXPECT_FALSE(doors->doorOpened);
  EXPECT_TRUE(lamps->log.empty());
}

TEST_F(ControlsTest, RelayPassesTheToggleValueAndIsNotDoubledBySceneBindings) {
  auto& relay = doorsToggle->object().addComponent<UiButtonTarget>();
  relay.target = &lamps->object();
  relay.targetFunction = "OnDirectionalLightLeftOnOff";
  doorsToggle->setIsOn(true);
  doorsToggle->setIsOn(false);
  EXPECT_EQ(lamps->log, (std::vector<std::string>{"L1", "L0"}));

  // A toggle whose scene file already binds the relay calls it once.
  auto& t = scene->createObject("ToggleLights");
  auto& tog = t.addComponent<Toggle>();
  tog.onValueChanged.calls.push_back({Ref<SceneObject>(&t), "OnToggleChange", {}});
  auto& r2 = t.addComponent<UiButtonTarget>();
  r2.target = &lamps->object();
  r2.targetFunction = "OnDirectionalLightRightOnOff";
  tog.setIsOn(true);
  EXPECT_EQ(lamps->log.back(), "R1");
  EXPECT_EQ(lamps->log.size(), 3u);
}

TEST_F(ControlsTest, BackKeyFiresOncePerPressAndNeverOnDesktop) {
  auto& back = scene->createObject("Back").addComponent<DeviceBackButton>();
  back.action = DeviceBackButton::Action::custom;
  back.targetObject = &lamps->object();
  back.functionTarget = "Back";
  for (bool held : {true, true, true, false, true, false, false})
    back.handleBackKey(held);
  EXPECT_EQ(lamps->log.size(), 2u);

  lamps->log.clear();
  input->queueKey(Key::Escape, true);
  for (int i = 0; i < 3; ++i) Engine::get().frame(0.02);
  EXPECT_TRUE(lamps->log.empty());  // not a phone or tablet
  EXPECT_FALSE(Engine::get().quitRequested());
}

TEST_F(ControlsTest, RedPanelWarnsWhilePushingAgainstTheHandBrake) {
  auto& controller = bus->addComponent<vehicle::BusPhysicsController>();
  auto& driver = bus->addComponent<DriverInput>();
  driver.target = &controller;
  handBrake->setIsOn(true);
  Engine::get().frame(0.02);
  EXPECT_FALSE(game->redInfoPanel->activeSelf());
  EXPECT_FLOAT_EQ(controller.handBrakeInput, 1.f);

  input->setScriptedAxis("Vertical", 0.6f);
  Engine::get().frame(0.02);
  EXPECT_TRUE(game->redInfoPanel->activeSelf());
  EXPECT_FLOAT_EQ(controller.throttleInput, 0.6f);

  handBrake->setIsOn(false);
  Engine::get().frame(0.02);
  EXPECT_FALSE(game->redInfoPanel->activeSelf());
  EXPECT_FLOAT_EQ(controller.handBrakeInput, 0.f);

  input->setScriptedAxis("Horizontal", -1.f);
  Engine::get().frame(0.02);
  EXPECT_FLOAT_EQ(controller.steerInput, -0.5f);
}

TEST_F(ControlsTest, EitherControlKeySelectsReverseInTwoPedalMode) {
  auto& controller = bus->addComponent<vehicle::BusPhysicsController>();
  auto& driver = bus->addComponent<DriverInput>();
  driver.target = &controller;
  driver.continuousForwardReverse = false;
  input->setScriptedAxis("Vertical", -0.5f);
  for (Key ctrl : {Key::LeftControl, Key::RightControl}) {
    input->queueKey(ctrl, true);
    Engine::get().frame(0.02);
    EXPECT_FLOAT_EQ(controller.throttleInput, -0.5f) << (ctrl == Key::LeftControl ? "left" : "right");
    EXPECT_FLOAT_EQ(controller.brakeInput, 0.f);
    input->queueKey(ctrl, false);
    Engine::get().frame(0.02);
    EXPECT_FLOAT_EQ(controller.throttleInput, 0.f) << "released: the pedal brakes again";
    EXPECT_FLOAT_EQ(controller.brakeInput, 0.5f);
  }
}
