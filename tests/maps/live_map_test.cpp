// The HUD minimap's window and arrow, the pause map's marker, and pausing,
// resuming and quitting from the pause panel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bus/bus_registration.hpp"
#include "bus/player_dialogs.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/image.hpp"
#include "kit/vantu_tools.hpp"
#include "maps/vantu_minimap.hpp"
#include "maps/vantu_pause.hpp"
#include "play/game_controller.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/vehicle_manager.hpp"

using namespace engine;

namespace {

// A scene with one bus, registered as vehicle 0 and made current in a VehicleManager. The maps
// aren't handed the bus by the tests; they reach it as the current vehicle. The raw pointers stay
// valid only until the engine is reset, since the engine owns the scene and the systems.
struct LiveMapTest : ::testing::Test {
  Scene* scene = nullptr;
  SceneObject* bus = nullptr;
  AudioSystem* audio = nullptr;
  Input* input = nullptr;

  void SetUp() override {
    Engine::get().reset();
    VantuTools::oldTimeScale = 1.f;
    input = &Engine::get().addSystem(std::make_unique<Input>(false));
    audio = &Engine::get().addSystem(std::make_unique<AudioSystem>(false));
    Engine::get().scenes().setActive(std::make_unique<Scene>("maps"));
    scene = Engine::get().activeScene();
    bus = &scene->createObject("Bus");
    auto& m = scene->createObject("VehicleManager").addComponent<vehicle::VehicleManager>();
    m.vehicles.emplace_back(bus);
    m.currentIndex = 0;
  }
  void TearDown() override {
    // The game status is a static, so a test that sets game_play must not leave it for the next
    // one.
    MainMenuController::gameStatus = GameStatus::main_menu;
    Engine::get().reset();
  }
  void frame(double dt = 0.02) { Engine::get().frame(dt); }
  void placeBus(Vec3 p, float yaw) { bus->transform().setPositionAndRotation(p, quatFromEuler({0.f, yaw, 0.f})); }
  // Turns the x axis by the object's rotation and reads its direction, which gives an angle from
  // −180 to 180 whatever number was used to set the rotation.
  static float zAngle(const SceneObject& o) {
    const Vec3 x = o.transform().localRotation() * Vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
  }
};

TEST_F(LiveMapTest, ArrowTurnsToNinetyMinusYaw) {
  auto& mini = scene->createObject("Minimap").addComponent<VantuMinimap>();
  SceneObject& arrow = scene->createObject("Arrow");
  mini.arrow = &arrow;
  struct Row {
    float yaw, arrow;
  };
  // The angle field keeps the plain result of 90 − yaw, without wrapping: 90 − 300 = −210. Read
  // back from the object, the same turn is 150, so the comparison takes the difference modulo 360.
  for (const Row& r : {Row{90.f, 0.f}, Row{0.f, 90.f}, Row{180.f, -90.f}, Row{300.f, -210.f}}) {
    SCOPED_TRACE(r.yaw);
    placeBus({10.f, 0.f, -5.f}, r.yaw);
    mini.MapUpdate();
    EXPECT_NEAR(mini.angle.z, r.arrow, 1e-3f);
    EXPECT_NEAR(std::remainder(zAngle(arrow) - r.arrow, 360.f), 0.f, 1e-3f);
  }
}

TEST_F(LiveMapTest, WindowFollowsTheBusEverySixHundredthsOfGameTime) {
  auto& mini = scene->createObject("Minimap").addComponent<VantuMinimap>();
  auto& raw = scene->createObject("Map").addComponent<RawImage>();
  mini.map = &raw;
  mini.terrainSize = {4490.f, 4500.f};
  mini.sum = {2000.f, 1900.f};
  mini.mapScale = 0.1f;
  placeBus({245.f, 3.f, -1000.f}, 0.f);
  frame();  // starts
  const Vec4 before = raw.uvRect;
  // The two frames come to 0.05 s, just short of the interval; the third brings the total to 0.07
  // s and the window moves.
  frame(0.02);
  frame(0.03);
  EXPECT_EQ(raw.uvRect, before) << "not before 0.06 s";
  frame(0.02);
  // World x and z are shifted by sum and divided by the terrain size: 2245 / 4490 = 0.5 and 900 /
  // 4500 = 0.2. The width and height of the window are mapScale. The bus's height isn't used.
  const Vec4 want{(245.f + 2000.f) / 4490.f, (-1000.f + 1900.f) / 4500.f, 0.1f, 0.1f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(raw.uvRect[i], want[i], 1e-6f);
  EXPECT_EQ(mini.minimapPosition, raw.uvRect);
  // Paused, the window stands still however the bus moves.
  Engine::get().clock().setTimeScale(0.f);
  placeBus({900.f, 3.f, 900.f}, 0.f);
  // A full second of real time passes here, many times the interval, but none of it counts as game
  // time.
  for (int i = 0; i < 20; ++i) frame(0.05);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(raw.uvRect[i], want[i], 1e-6f);
  Engine::get().clock().setTimeScale(1.f);
  frame(0.07);
  EXPECT_NEAR(raw.uvRect.x, (900.f + 2000.f) / 4490.f, 1e-6f);
}

TEST_F(LiveMapTest, CopyKeepsTheSecondImageOnTheSameWindow) {
  auto& a = scene->createObject("A").addComponent<RawImage>();
  auto& b = scene->createObject("B").addComponent<RawImage>();
  auto& copy = scene->createObject("Copy").addComponent<MiniMapCopyRect>();
  copy.imageSource = &a;
  copy.imageDestiny = &b;
  // The rectangle is changed after the copy component is set up, and one frame is enough to carry
  // it over.
  a.uvRect = {0.3f, 0.4f, 0.1f, 0.1f};
  frame();
  EXPECT_EQ(b.uvRect, a.uvRect);
}

// Adds the pause screen to the bus scene: the map image with its marker, the minimap whose texture
// it borrows, and a panel that starts hidden. It runs one frame at the end so the component has
// started before a test uses it.
struct PauseTest : LiveMapTest {
  VantuPause* pause = nullptr;
  RawImage* pauseMap = nullptr;
  RawImage* miniMap = nullptr;
  SceneObject* marker = nullptr;
  SceneObject* panel = nullptr;
  void SetUp() override {
    LiveMapTest::SetUp();
    SceneObject& o = scene->createObject("VantuPause");
    pause = &o.addComponent<VantuPause>();
    SceneObject& m = scene->createObject("PauseMap");
    // The 512 here is the width that the marker positions in the tests are scaled by.
    m.addComponent<LayoutRect>().size = {512.f, 512.f};
    pauseMap = &m.addComponent<RawImage>();
    miniMap = &scene->createObject("MiniMap").addComponent<RawImage>();
    miniMap->texture = std::make_shared<Texture>(4, 4);
    // The marker is a child of the map, so its local position is measured in the map's own space.
    marker = &scene->createObject("Marker", &m.transform());
    panel = &scene->createObject("PausePanel");
    panel->setActive(false);
    pause->pauseMapImage = pauseMap;
    pause->miniMapImage = miniMap;
    pause->arrow = marker;
    pause->pausePanel = panel;
    frame();
  }
  float scale() const { return Engine::get().clock().timeScale(); }
};

TEST_F(PauseTest, MarkerSitsAtTheOriginForTheOffsetPointAndScalesWithTheMapWidth) {
  EXPECT_EQ(VantuPause::instance.get(), pause);
  struct Row {
    Vec3 world;
    Vec2 local;
  };
  // The point (20, 120) is taken off, the rest divided by the terrain size and multiplied by 512.
  // Third row: −449 / 4490 × 512 = −51.2 and 900 / 4500 × 512 = 102.4. World z becomes y on the
  // map, and points outside the terrain aren't held at its edge.
  for (const Row& r : {Row{{20.f, 7.f, 120.f}, {0.f, 0.f}}, Row{{20.f + 4490.f, 0.f, 120.f + 4500.f}, {512.f, 512.f}},
                       Row{{20.f - 449.f, 0.f, 120.f + 900.f}, {-51.2f, 102.4f}}}) {
    const Vec2 got = pause->ConvertToMinimap(r.world);
    EXPECT_NEAR(got.x, r.local.x, 1e-3f);
    EXPECT_NEAR(got.y, r.local.y, 1e-3f);
  }
  placeBus({20.f, 2.f, 120.f}, 0.f);
  pause->MapUpdate();
  EXPECT_EQ(marker->transform().localPosition(), Vec3(0.f));
  EXPECT_NEAR(pause->angle.z, 90.f, 1e-4f);
  EXPECT_EQ(pause->player.get(), bus);
  EXPECT_EQ(pauseMap->texture, miniMap->texture) << "the pause map shows the painted route";
}

TEST_F(PauseTest, PauseShowsThePanelStopsTheClockAndResumeRestoresIt) {
  // 449 units past the origin point in x, a tenth of the terrain, so the marker belongs at 51.2.
  placeBus({20.f + 449.f, 0.f, 120.f}, 90.f);
  pause->PauseGame();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(scale(), 0.f);
  EXPECT_TRUE(audio->paused());
  EXPECT_NEAR(marker->transform().localPosition().x, 51.2f, 1e-3f) << "placed when pausing";
  // The map is a snapshot: moving the bus while paused leaves the marker.
  placeBus({1000.f, 0.f, 1000.f}, 0.f);
  // A second of frames runs with the clock stopped; a marker that followed the bus in real time
  // would have moved by now.
  for (int i = 0; i < 10; ++i) frame(0.1);
  EXPECT_NEAR(marker->transform().localPosition().x, 51.2f, 1e-3f);
  pause->ResumeGame();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(scale(), 1.f);
  EXPECT_FALSE(audio->paused());
}

TEST_F(PauseTest, PausingAtScaleZeroKeepsTheRememberedScale) {
  struct Row {
    float remembered, resumed;
  };
  for (const Row& r : {Row{0.5f, 0.5f}, Row{0.f, 1.f}}) {
    SCOPED_TRACE(r.remembered);
    VantuTools::oldTimeScale = r.remembered;
    // Something else has already stopped the clock, so pausing finds 0. That 0 must not replace
    // the remembered 0.5, or resuming would have nothing to go back to. With 0 remembered as well,
    // resuming falls back to 1.
    Engine::get().clock().setTimeScale(0.f);
    pause->PauseGame();
    EXPECT_FLOAT_EQ(VantuTools::oldTimeScale, r.remembered);
    pause->ResumeGame();
    EXPECT_FLOAT_EQ(scale(), r.resumed);
  }
}

TEST_F(PauseTest, QuitToMenuLeavesTheClockRunningAndTheAudioOn) {
  auto& gc = scene->createObject("GameController").addComponent<GameController>();
  // Lets the new controller start before the pause screen needs it to return to the garage.
  frame();
  MainMenuController::gameStatus = GameStatus::game_play;
  // A scale other than 1 shows that quitting restores the scale from before the pause rather than
  // setting a fixed one.
  Engine::get().clock().setTimeScale(0.75f);
  pause->PauseGame();
  pause->QuitToMainMenu();
  EXPECT_FLOAT_EQ(scale(), 0.75f);
  EXPECT_FALSE(audio->paused());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(MainMenuController::gameStatus, GameStatus::main_menu) << "back in the garage";
  const double t = Engine::get().clock().time();
  // Time has to advance after quitting, which a clock left at scale 0 would prevent.
  frame(0.1);
  EXPECT_GT(Engine::get().clock().time(), t);
  (void)gc;
}

TEST_F(PauseTest, LeavingTheGameAndEscapePauseOnlyDuringAMission) {
  struct Row {
    const char* what;
    GameStatus status;
    bool focus, escape;
    bool pausedAfter;
  };
  const Row rows[] = {
      {"focus lost in a mission pauses", GameStatus::game_play, true, false, true},
      {"focus lost in the garage does nothing", GameStatus::main_menu, true, false, false},
      {"escape in a mission pauses", GameStatus::game_play, false, true, true},
      {"escape in the garage is left to the menu", GameStatus::main_menu, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MainMenuController::gameStatus = r.status;
    if (r.focus) input->queueFocusLost();
    if (r.escape) input->queueKey(Key::Escape, true);
    frame();
    // Key state lasts from row to row, so Escape is let go each time; otherwise the next press
    // wouldn't count as new. The extra frame also shows that the release doesn't undo the pause.
    input->queueKey(Key::Escape, false);
    frame();
    EXPECT_EQ(pause->paused(), r.pausedAfter);
    EXPECT_EQ(panel->activeSelf(), r.pausedAfter);
    EXPECT_EQ(scale() == 0.f, r.pausedAfter);
    // The rows share one pause screen, so each has to begin unpaused.
    if (pause->paused()) pause->ResumeGame();
  }
  // Paused by losing focus, the game waits for the player: losing it again changes nothing,
  // and Escape resumes.
  MainMenuController::gameStatus = GameStatus::game_play;
  input->queueFocusLost();
  frame();
  // Losing focus only ever pauses, while Escape switches back and forth. If focus worked as a
  // switch too, the second loss would resume the game with the player away.
  input->queueFocusLost();
  frame();
  EXPECT_TRUE(pause->paused());
  input->queueKey(Key::Escape, true);
  frame();
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(scale(), 1.f);
}

}  // namespace

namespace {

// The driving help open on the first drive takes Escape for itself; the next one pauses.
TEST_F(PauseTest, EscapeClosesAnOpenDialogBeforeItPauses) {
  registerBusComponents(Engine::get().registry());  // tells the pause how to see the dialogs
  auto& dialogs = scene->createObject("PlayerDialogs").addComponent<PlayerDialogs>();
  SceneObject& help = scene->createObject("HelpCard");
  dialogs.helpCard = &help;
  // The dialogs start with the help card already assigned; the card is opened only after that
  // frame.
  frame();
  help.setActive(true);  // as on a first launch
  MainMenuController::gameStatus = GameStatus::game_play;
  frame();
  input->queueKey(Key::Escape, true);
  frame();
  // The key is released and a frame run between the two presses. That makes the second press a new
  // one, and gives the first a further frame in which it could wrongly pause the game.
  input->queueKey(Key::Escape, false);
  frame();
  EXPECT_FALSE(help.activeSelf()) << "the help closed";
  EXPECT_FALSE(pause->paused()) << "and the game went on";
  input->queueKey(Key::Escape, true);
  frame();
  EXPECT_TRUE(pause->paused());
}

}  // namespace
