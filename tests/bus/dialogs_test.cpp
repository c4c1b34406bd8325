// The controls card, the options and the quit confirmation: what the player
// chooses is kept and takes effect, and nothing leaves the game unasked.
#include <gtest/gtest.h>

#include "bus/bus_registration.hpp"
#include "bus/control_settings.hpp"
#include "bus/player_dialogs.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/text.hpp"
#include "ui/main_menu_controller.hpp"

using namespace engine;

namespace {

// Each launch() refills the widget pointers, while the settings live in the engine and carry over
// between launches. That split lets one test play a first and a second start.
struct DialogsTest : ::testing::Test {
  Input* input = nullptr;
  Scene* scene = nullptr;
  SceneObject *confirm = nullptr, *help = nullptr, *options = nullptr, *wheel = nullptr, *buttons = nullptr;
  Text *quality = nullptr, *sensitivity = nullptr;

  void SetUp() override {
    Engine::get().reset();
    // Stored choices would make the first launch look like a later one, so the controls card would
    // not open.
    Engine::get().settings().clear();
    registerEngineComponents(Engine::get().registry());
    registerBusComponents(Engine::get().registry());
    input = &Engine::get().addSystem(std::make_unique<Input>(false));
    // A static value that outlives the scene. Escape belongs to the dialogs only outside a
    // mission.
    MainMenuController::gameStatus = GameStatus::main_menu;
  }
  void TearDown() override { Engine::get().reset(); }

  // A fresh game scene with the dialogs, as at a launch.
  PlayerDialogs& launch() {
    // Replaces the previous scene, so a PlayerDialogs reference from an earlier launch must not be
    // used after this.
    Engine::get().scenes().setActive(std::make_unique<Scene>("dialogs"));
    scene = Engine::get().activeScene();
    auto& d = scene->createObject("PlayerDialogs").addComponent<PlayerDialogs>();
    d.confirmQuit = confirm = &scene->createObject("ConfirmQuit");
    d.helpCard = help = &scene->createObject("ControlsHelp");
    d.optionsPanel = options = &scene->createObject("OptionsPanel");
    d.wheelControl = wheel = &scene->createObject("SteeringWheel");
    d.buttonControl = buttons = &scene->createObject("SteerButtons");
    d.qualityText = quality = &scene->createObject("Quality").addComponent<Text>();
    d.sensitivityText = sensitivity = &scene->createObject("Sensitivity").addComponent<Text>();
    // The dialogs are wired up by now, so this first frame can set the panels and texts from the
    // stored settings.
    Engine::get().frame(0.02);
    return d;
  }
  // Press and release take a frame each, so calling this twice gives two separate presses.
  void escape() {
    input->queueKey(Key::Escape, true);
    Engine::get().frame(0.02);
    input->queueKey(Key::Escape, false);
    Engine::get().frame(0.02);
  }
};

TEST_F(DialogsTest, EscapeInTheGarageAsksBeforeQuitAndClosesWhatIsOpen) {
  PlayerDialogs& d = launch();
  ASSERT_TRUE(help->activeSelf()) << "the first launch shows the controls";
  // The first press closes the card, the second opens the quit question, and the third closes it
  // again without quitting.
  escape();
  EXPECT_FALSE(help->activeSelf());
  EXPECT_FALSE(confirm->activeSelf()) << "one press closes one thing";
  escape();
  EXPECT_TRUE(confirm->activeSelf());
  EXPECT_FALSE(Engine::get().quitRequested());
  escape();
  EXPECT_FALSE(confirm->activeSelf());
  EXPECT_FALSE(Engine::get().quitRequested());
  // AskQuit opens the question and ConfirmQuit answers it; only the answer raises the quit
  // request.
  d.AskQuit();
  d.ConfirmQuit();
  EXPECT_TRUE(Engine::get().quitRequested());
}

TEST_F(DialogsTest, DuringAMissionEscapeIsLeftToThePause) {
  // With the card out of the way, Escape would open the quit question in the garage, so a closed
  // panel here comes from the mission status.
  launch().HideHelp();
  MainMenuController::gameStatus = GameStatus::game_play;
  escape();
  EXPECT_FALSE(confirm->activeSelf());
  MainMenuController::gameStatus = GameStatus::main_menu;
}

TEST_F(DialogsTest, TheControlsCardShowsOnceAndChoicesAreKeptAcrossLaunches) {
  PlayerDialogs& first = launch();
  first.HideHelp();
  EXPECT_EQ(quality->text, "Automatic");
  // Quality: automatic, then every level upwards, then automatic again.
  first.QualityNext();
  // Automatic is stored as -1, so one step up gives level 0 and five more give level 5.
  EXPECT_EQ(PlayerDialogs::storedQuality(), 0);
  for (int i = 0; i < 5; ++i) first.QualityNext();
  EXPECT_EQ(PlayerDialogs::storedQuality(), 5);
  // From 5 the steps go to 4, back to 5, then past the top to -1. One step back from -1 wraps
  // round to 5.
  first.QualityPrevious();
  first.QualityNext();
  first.QualityNext();
  EXPECT_EQ(PlayerDialogs::storedQuality(), -1);
  first.QualityPrevious();
  EXPECT_EQ(PlayerDialogs::storedQuality(), 5);
  // Sensitivity: in tenths, held within its range, and the keyboard answers it at once.
  for (int i = 0; i < 9; ++i) first.SteeringMore();
  EXPECT_FLOAT_EQ(controls::steeringSensitivity(), controls::kMaxSensitivity);
  EXPECT_EQ(sensitivity->text, "150%");
  EXPECT_FLOAT_EQ(input->keyAxis(true).riseRate, controls::keyRatesFor(controls::kMaxSensitivity).steerRise);
  // The wheel and the buttons exclude each other: choosing one shows it and hides the other.
  first.StyleButtons();
  EXPECT_FALSE(wheel->activeSelf());
  EXPECT_TRUE(buttons->activeSelf());

  // A new scene with new widgets, so what they show now can only come from the stored settings.
  launch();
  EXPECT_FALSE(help->activeSelf()) << "the card came back after it was dismissed";
  EXPECT_EQ(quality->text, PlayerDialogs::qualityName(5));
  EXPECT_EQ(sensitivity->text, "150%");
  EXPECT_FALSE(wheel->activeSelf());
  EXPECT_TRUE(buttons->activeSelf());
  // A damaged stored value is held within range.
  Engine::get().settings().setFloat(controls::kSteeringSensitivityKey, 40.f);
  EXPECT_FLOAT_EQ(controls::steeringSensitivity(), controls::kMaxSensitivity);
  // Unlike the sensitivity, a level beyond 5 is not cut to the nearest valid one but falls back to
  // automatic.
  Engine::get().settings().setInt(controls::kQualityKey, 17);
  EXPECT_EQ(PlayerDialogs::storedQuality(), -1);
}

}  // namespace
