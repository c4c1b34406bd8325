// The real game drawn offscreen while driving: a lit indicator and a speedometer
// off zero in the follow view, the brake and reversing lamps, the cab view with
// its steering wheel and no gauges, and the pause panel. The pictures are kept in
// the test's folder (STOPLINE_PICTURES names another).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "bus/bus_telemetry.hpp"
#include "bus/lights_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "maps/vantu_pause.hpp"
#include "tests/e2e/in_process_game.hpp"
#include "vehicle/follow_camera.hpp"

namespace {

using engine::Rgba8;
using engine::Vec2;
using engine::Vec3;

constexpr int kW = 640, kH = 360;

struct InstrumentsPicture : InProcessGame {
  std::filesystem::path dir;
  void SetUp() override {
    const char* keep = std::getenv("STOPLINE_PICTURES");
    dir = keep ? std::filesystem::path(keep)
               : std::filesystem::temp_directory_path() / ("stopline-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  std::shared_ptr<engine::Texture> picture(const char* name) {
    auto* r = engine::Engine::get().system<engine::GlRenderer>();
    auto t = r ? r->capture() : nullptr;
    if (t) t->savePng((dir / (std::string(name) + ".png")).string());
    return t;
  }
  // Brightest pixel in a small square round a screen point (top-left origin).
  static Rgba8 brightest(const engine::Texture& t, Vec2 at, int r = 2) {
    Rgba8 best{0, 0, 0, 0};
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = int(at.x) + dx, y = t.height() - 1 - (int(at.y) + dy);
        if (x < 0 || y < 0 || x >= t.width() || y >= t.height()) continue;
        const Rgba8 p = t.pixel(x, y);
        if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
      }
    return best;
  }
  Vec2 onScreen(const char* lamp) {
    engine::Transform* l = bus().transform().findDescendant(lamp);
    EXPECT_TRUE(l) << lamp;
    engine::Camera* cam = engine::Camera::mainCamera(*scene);
    const Vec3 p = cam->worldToScreen(l->position(), kW, kH);
    EXPECT_GT(p.z, 0.f) << lamp << " in front of the camera";
    return {p.x, p.y};
  }
  // A widget's point, given in its own rectangle's share (0..1), on the screen.
  Vec2 widgetPoint(engine::SceneObject& o, Vec2 share) {
    auto* r = o.component<engine::LayoutRect>();
    Vec2 c[4];
    r->canvasCorners(c);
    const Vec2 canvas = c[0] + (c[1] - c[0]) * share.x + (c[3] - c[0]) * share.y;
    const float scale = scene->findObject("HUDCanvas")->component<engine::Canvas>()->scaleFor(Vec2(kW, kH));
    return {canvas.x * scale, float(kH) - canvas.y * scale};
  }
  static bool litAmber(Rgba8 p) { return p.r > 220 && p.g > 170; }
  static bool needleOrange(Rgba8 p) { return p.r > 200 && p.g < 150 && p.b < 110; }
};

TEST_F(InstrumentsPicture, DrivingShowsALitIndicatorAndTheSpeedOffZero) {
  start(true, kW, kH);
  departAndRelease();
  input->setScriptedAxis("Vertical", 0.6f);
  run(3.0);
  auto& lamps = *lights().component<LightsController>();
  engine::callByName(lights(), "OnDirectionalLightLeftOnOff", true);
  run(0.1);
  ASSERT_TRUE(lamps.directionalLightLeftOn) << "in the lit half";
  ASSERT_GT(BusTelemetry::currentSpeed, 3.f);
  auto shot = picture("driving_indicator");
  ASSERT_TRUE(shot);

  EXPECT_TRUE(litAmber(brightest(*shot, onScreen("IndicatorBackLeft")))) << "the left indicator glows";
  EXPECT_FALSE(litAmber(brightest(*shot, onScreen("IndicatorBackRight")))) << "the right one is dark";

  engine::SceneObject& speedo = *scene->findObject("Speedometer", true);
  const std::string shown = speedo.transform().findChild("Value")->object().component<engine::Text>()->text;
  EXPECT_NE(shown, "0");
  // The gauge read the telemetry at the last physics step, which may be one refresh older.
  EXPECT_NEAR(std::stoi(shown), BusTelemetry::currentSpeed, 1.5f);
  // The needle's middle is orange on screen, and the zero mark's place is not.
  engine::SceneObject& needle = speedo.transform().findChild("Needle")->object();
  EXPECT_TRUE(needleOrange(brightest(*shot, widgetPoint(needle, {0.5f, 0.6f}), 1))) << "needle drawn where it points";
  const Vec2 hub = widgetPoint(needle, {0.5f, 0.04f});
  const float len = 0.6f * glm::length(widgetPoint(needle, {0.5f, 1.f}) - hub);
  const float zero = glm::radians(135.f);  // counter-clockwise from up
  const Vec2 atZero = hub + Vec2(-std::sin(zero), -std::cos(zero)) * len;  // screen y runs down
  EXPECT_FALSE(needleOrange(brightest(*shot, atZero, 1))) << "the needle has left zero";
}

TEST_F(InstrumentsPicture, BrakeReversingCabAndPausePictures) {
  start(true, kW, kH);
  departAndRelease();
  input->setScriptedAxis("Vertical", 0.6f);
  run(3.0);
  // Braking while rolling.
  input->setScriptedAxis("Vertical", -1.f);
  run(0.3);
  auto& lamps = *lights().component<LightsController>();
  ASSERT_TRUE(lamps.brakeLightOn);
  auto braking = picture("braking");
  ASSERT_TRUE(braking);
  const Rgba8 brake = brightest(*braking, onScreen("BrakeLampLeft"));
  EXPECT_TRUE(brake.r > 220 && brake.g < 120) << "brake lamps glow red";
  // Stopped, then backwards.
  run(6.0);
  ASSERT_TRUE(lamps.rearLightOn) << BusTelemetry::currentSpeed << " km/h, " << BusTelemetry::currentRMP << " rpm";
  auto reversing = picture("reversing");
  const Rgba8 rear = brightest(*reversing, onScreen("ReverseLampLeft"));
  EXPECT_TRUE(rear.r > 230 && rear.g > 230 && rear.b > 230) << "reversing lamps glow white";
  input->setScriptedAxis("Vertical", 0.f);

  // The driver's own view: the gauges go, the cab wheel turns with the steering.
  auto* follow = engine::Camera::mainCamera(*scene)->object().component<vehicle::FollowCamera>();
  follow->setMode(int(vehicle::FollowCameraMode::fixedView));
  input->setScriptedAxis("Horizontal", -1.f);
  run(1.5);
  EXPECT_EQ(scene->findObject("Speedometer", true)->transform().localScale(), Vec3(0.f));
  engine::Transform* wheel = bus().transform().findDescendant("SteeringWheel");
  ASSERT_TRUE(wheel);
  EXPECT_GT(std::abs(wheel->localEulerAngles().y), 30.f) << "the cab wheel is turned";
  auto cab = picture("cab_view");
  ASSERT_TRUE(cab);
  input->setScriptedAxis("Horizontal", 0.f);
  follow->setMode(int(vehicle::FollowCameraMode::smoothFollow));
  run(0.2);

  // The pause panel with the whole route.
  VantuPause::instance->PauseGame();
  run(0.2);
  auto paused = picture("pause_panel");
  ASSERT_TRUE(paused);
  engine::SceneObject& resume = *scene->findObject("ButtonResume", true);
  ASSERT_TRUE(resume.activeInHierarchy());
  const Rgba8 green = brightest(*paused, widgetPoint(resume, {0.1f, 0.5f}), 0);
  EXPECT_TRUE(green.g > green.r + 40 && green.g > green.b + 40) << "the Resume button is drawn";
  VantuPause::instance->ResumeGame();
}

}  // namespace
