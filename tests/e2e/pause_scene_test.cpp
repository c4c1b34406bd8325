// Pausing the real game during a mission: ten game seconds of pause, and losing
// the window's focus, leave the bus, the boarding passengers, the lamps, the
// minimap and every timer exactly where they were.
#include <gtest/gtest.h>

#include <vector>

#include "bus/bus_telemetry.hpp"
#include "bus/lights_controller.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/widgets/image.hpp"
#include "maps/vantu_minimap.hpp"
#include "maps/vantu_pause.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "tests/e2e/in_process_game.hpp"

namespace {

// Everything that runs on game time, as one comparable record.
struct Still {
  std::vector<engine::Vec3> positions;
  std::vector<engine::Quat> rotations;
  double gameTime = 0.0;
  size_t timers = 0;
  bool blinkLit = false;
  engine::Vec4 window{0.f};
  float speed = 0.f;
  int waiting = 0;
  bool operator==(const Still&) const = default;
};

struct PauseSceneTest : InProcessGame {
  Still capture() {
    Still s;
    auto add = [&](const engine::Transform& t) {
      s.positions.push_back(t.position());
      s.rotations.push_back(t.rotation());
    };
    add(bus().transform());
    for (PassengerController* p : scene->findComponents<PassengerController>()) add(p->transform());
    for (engine::Transform* d : bus().transform().findDescendant("MeshPivot")->children()) add(*d);
    s.gameTime = engine::Engine::get().clock().time();
    s.timers = engine::Engine::get().timers().size();
    s.blinkLit = lights().component<LightsController>()->directionalLightLeftOn;
    s.window = scene->findComponent<VantuMinimap>()->minimapPosition;
    s.speed = BusTelemetry::currentSpeed;
    s.waiting = int(scene->findComponents<PassengerController>().size());
    return s;
  }
};

TEST_F(PauseSceneTest, TenSecondsOfPauseLeaveEverythingStillAndOnlyThePlayerResumes) {
  start(false);
  departAndRelease();
  // Rolling, passengers at the stop, the left indicator blinking.
  input->setScriptedAxis("Vertical", 0.5f);
  run(1.5);
  input->setScriptedAxis("Vertical", 0.f);
  engine::callByName(lights(), "OnDirectionalLightLeftOnOff", true);
  run(0.3);
  ASSERT_GT(scene->findComponents<PassengerController>().size(), 0u) << "the stop's passengers are out";
  ASSERT_GT(std::abs(BusTelemetry::currentSpeed), 0.5f) << "the bus is moving";

  // Leaving the game pauses it, with the pause panel.
  input->queueFocusLost();
  run(0.1);
  VantuPause* pause = VantuPause::instance.get();
  ASSERT_TRUE(pause);
  ASSERT_TRUE(pause->paused());
  EXPECT_TRUE(pause->pausePanel->activeInHierarchy());
  EXPECT_TRUE(engine::Engine::get().system<engine::AudioSystem>()->paused());
  const Still before = capture();

  // Ten seconds: the player pushes the pedal, presses the door key, and the window
  // loses focus again; nothing on game time moves.
  input->setScriptedAxis("Vertical", 1.f);
  input->queueKey(engine::Key::D, true);
  run(5.0);
  input->queueKey(engine::Key::D, false);
  input->queueFocusLost();
  run(5.0);
  input->setScriptedAxis("Vertical", 0.f);
  EXPECT_TRUE(before == capture()) << "something moved while paused";
  EXPECT_TRUE(pause->paused()) << "only the player resumes";
  EXPECT_FALSE(toggle("ToggleDoors")->isOn) << "no door opened while paused";

  pause->ResumeGame();
  EXPECT_FALSE(pause->pausePanel->activeInHierarchy());
  run(1.0);
  const Still after = capture();
  EXPECT_GT(after.gameTime, before.gameTime + 0.9);
  EXPECT_NE(after.positions, before.positions) << "the game goes on where it stood";
}

}  // namespace

namespace {

TEST_F(PauseSceneTest, QuittingToTheGarageTurnsTheLampsOff) {
  start(false);
  departAndRelease();
  LightsController& lamps = *lights().component<LightsController>();
  toggle("ToggleLights")->setIsOn(true);
  toggle("ToggleRightSign")->setIsOn(true);
  engine::callByName(lights(), "OnDirectionalLightLeftOnOff", true);  // as the keyboard does
  run(0.2);
  ASSERT_TRUE(lamps.timerPending("blinkDirectionalLightLeft") && lamps.timerPending("blinkDirectionalLightRight"));
  auto* headLamp = bus().transform().findDescendant("HeadLampLeft")->object().component<engine::MeshRenderer>();
  ASSERT_EQ(headLamp->material(), lamps.materialFrontNightLight);

  VantuPause::instance->PauseGame();
  VantuPause::instance->QuitToMainMenu();
  run(2.0);
  ASSERT_EQ(MainMenuController::gameStatus, GameStatus::main_menu);
  EXPECT_FALSE(lamps.timerPending("blinkDirectionalLightLeft"));
  EXPECT_FALSE(lamps.timerPending("blinkDirectionalLightRight"));
  EXPECT_FALSE(lamps.directionalLightLeftOn || lamps.directionalLightRightOn);
  EXPECT_EQ(headLamp->material(), lamps.materialDefaultFrontNightLight);
  EXPECT_FALSE(toggle("ToggleLights")->isOn || toggle("ToggleRightSign")->isOn);
}

}  // namespace
