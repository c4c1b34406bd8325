#pragma once
// The real game in this process: every component registered, the built scenes of
// the data folder, the platform as the game sets it up (headless, or an offscreen
// window with the GL renderer), and helpers to depart and drive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.hpp"
#include "app/setup.hpp"
#include "bus/control_settings.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/selectable.hpp"
#include "play/current_bus.hpp"
#include "ui/main_menu_controller.hpp"

struct InProcessGame : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::Input* input = nullptr;
  std::string settingsPath;

  void start(bool picture, int width = 640, int height = 360) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto& e = engine::Engine::get();
    e.reset();
    e.resources().setDataDir(STOPLINE_DATA_DIR);
    settingsPath = (std::filesystem::temp_directory_path() /
                    ("stopline-inprocess-" + std::to_string(::getpid()) + ".json")).string();
    std::filesystem::remove(settingsPath);
    e.settings().open(settingsPath);
    // A player who has read the driving help: it does not cover the first drive.
    e.settings().setInt(controls::kHelpSeenKey, 1);
    registerAllComponents(e.registry());
    registerScenes(e.scenes(), STOPLINE_DATA_DIR);
    AppOptions o;
    o.headless = !picture;
    o.width = width;
    o.height = height;
    std::string error;
    ASSERT_TRUE(setupPlatform(o, error)) << error;
    ASSERT_TRUE(e.scenes().loadNow("GameScene", &error)) << error;
    scene = e.activeScene();
    input = e.system<engine::Input>();
    run(0.5);
  }
  void TearDown() override {
    auto& e = engine::Engine::get();
    e.scenes().clear();
    e.removeSystems();
    e.reset();
    std::filesystem::remove(settingsPath);
    MainMenuController::gameStatus = GameStatus::main_menu;
  }
  // Frames of five fixed steps, as headless runs go.
  void run(double seconds) {
    for (int i = 0; i < int(seconds / 0.1 + 0.5); ++i) engine::Engine::get().frame(0.1);
  }
  engine::Toggle* toggle(const char* name) const {
    engine::SceneObject* o = scene->findObject(name, true);
    return o ? o->component<engine::Toggle>() : nullptr;
  }
  // Departs on the selected mission and releases the hand brake.
  void departAndRelease() {
    ASSERT_TRUE(MainMenuController::instance);
    MainMenuController::instance->OnDepartNowButtonClick();
    run(0.3);
    ASSERT_EQ(MainMenuController::gameStatus, GameStatus::game_play);
    engine::Toggle* hb = toggle("ToggleHandBrake");
    ASSERT_TRUE(hb);
    hb->setIsOn(false);
    setCurrentBusHandBrake(0.f);
  }
  engine::SceneObject& bus() const { return *currentBusObject(); }
  engine::SceneObject& lights() const { return bus().transform().findChild("Lights")->object(); }
};
