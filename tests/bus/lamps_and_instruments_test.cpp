// The bus's lamps, the HUD gauges, the per-view look, the cab steering wheel and
// the trailer's brake.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus/gauges.hpp"
#include "bus/lights_controller.hpp"
#include "bus/steering_wheel_controller.hpp"
#include "bus/trailer_controller.hpp"
#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"

using namespace engine;

namespace {

// Makes a new material on each call. The tests compare materials by pointer, so two looks with the
// same name still count as different.
std::shared_ptr<Material> look(const char* name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

// Supplies an empty active scene and a way to let time pass. It registers no component types and
// adds no input system; the tests add components directly and set their values by hand.
struct SceneTest : ::testing::Test {
  Scene* scene = nullptr;
  void SetUp() override {
    Engine::get().reset();
    Engine::get().scenes().setActive(std::make_unique<Scene>("lamps"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override { Engine::get().reset(); }
  // Frames of one fixed step each.
  void run(float seconds) {
    // Adding a half rounds to the nearest step, so a quotient of 49.9999 gives 50 frames and not
    // 49. A time below half a step runs no frame.
    for (int i = 0; i < int(seconds / GameClock::kFixedStep + 0.5f); ++i) Engine::get().frame(GameClock::kFixedStep);
  }
};

// One lamp of each group, each with its own dark look.
struct LampsTest : SceneTest {
  LightsController* lights = nullptr;
  // The dark look expected for each lamp, kept apart from the renderer so that a test can tell
  // whether the original material came back.
  std::map<std::string, std::shared_ptr<Material>> dark;
  std::map<std::string, MeshRenderer*> lamp;
  std::map<std::string, std::shared_ptr<Material>> groupLook;

  void SetUp() override {
    // The base creates the scene that the lamps are added to, so it has to run first.
    SceneTest::SetUp();
    SceneObject& o = scene->createObject("Lights");
    lights = &o.addComponent<LightsController>();
    // The lamps of a group share their dark look, as on the buses.
    auto add = [&](const char* name, LightsController::Lamps& list) {
      SceneObject& l = scene->createObject(name, &o.transform());
      // Folds left2 into the left group, so both lamps carry the very same material object.
      const std::string group = std::string(name) == "left2" ? "left" : name;
      if (!groupLook.count(group)) groupLook[group] = look(name);
      dark[name] = groupLook[group];
      lamp[name] = &l.addComponent<MeshRenderer>();
      lamp[name]->setMaterial(dark[name]);
      list.emplace_back(&l);
    };
    add("left", lights->listOfDirectionalLightLeft);
    add("left2", lights->listOfDirectionalLightLeft);
    add("right", lights->listOfDirectionalLightRight);
    add("back", lights->listOfBackNightLight);
    add("front", lights->listOfFrontNightLight);
    add("rear", lights->listOfRearLight);
    add("brake", lights->listOfBrakeLight);
    lights->materialDirecionalLight = look("indicatorLit");
    lights->materialBackNightLight = look("backLit");
    lights->materialFrontNightLight = look("frontLit");
    lights->materialRearLight = look("rearLit");
    lights->materialBrakeLight = look("brakeLit");
    // Lets the controller run one frame with its lists and materials filled before a test switches
    // anything.
    run(0.02f);
  }
  // Only says that the material is not the dark one. Tests that care which lit look is used
  // compare against the controller's material as well.
  bool lit(const std::string& name) const { return lamp.at(name)->material() != dark.at(name); }
  bool showsDefault(const std::string& name) const { return lamp.at(name)->material() == dark.at(name); }
};

// The checks fall at about 0.02, 0.32, 0.62 and 1.12 s. With changes at 0.5 and 1.0 s the lamps
// are lit, lit, dark and lit again.
TEST_F(LampsTest, IndicatorBlinksAtHalfSecondsAndEndsDark) {
  lights->OnDirectionalLightLeftOnOff(true);
  run(0.02f);
  EXPECT_TRUE(lit("left") && lit("left2")) << "lit at once";
  EXPECT_EQ(lamp["left"]->material(), lights->materialDirecionalLight);
  EXPECT_FALSE(lit("right")) << "the other side stays dark";
  run(0.3f);
  EXPECT_TRUE(lit("left")) << "the lit half lasts half a second";
  run(0.3f);
  EXPECT_FALSE(lit("left"));
  EXPECT_TRUE(showsDefault("left") && showsDefault("left2")) << "dark again shows the lamps' own look";
  run(0.5f);
  EXPECT_TRUE(lit("left"));
}

// The default look is captured when a group is lit, so switching off first finds nothing captured.
// The lamps must then keep the material they have.
TEST_F(LampsTest, DarkeningAGroupNeverLitKeepsItsLook) {
  lights->OnNighLightOnOff(false);
  lights->rearLights(false);
  lights->brakeLights(false);
  for (const char* name : {"back", "front", "rear", "brake"}) EXPECT_TRUE(showsDefault(name)) << name;
}

TEST_F(LampsTest, SwitchingAnIndicatorOff) {
  struct Row {
    const char* what;
    float onFor;  // seconds from switching on to switching off
  };
  // The lit half runs to 0.5 s and the dark half to 1.0 s, so 0.2 switches off while lit and 0.7
  // while dark.
  for (const Row& r : {Row{"off in the lit half darkens at once", 0.2f}, Row{"off while dark stays dark", 0.7f}}) {
    SCOPED_TRACE(r.what);
    lights->OnDirectionalLightRightOnOff(true);
    run(r.onFor);
    lights->OnDirectionalLightRightOnOff(false);
    // Checked without running a frame: the switch-off itself darkens the lamp and does not wait
    // for the next blink.
    EXPECT_FALSE(lit("right"));
    EXPECT_FALSE(lights->directionalLightRightOn);
    // Long enough for three changes in either row: 0.5, 1.0 and 1.5 s before the end at 1.7, or
    // 1.0, 1.5 and 2.0 s before the end at 2.2. A timer still running would start from dark and
    // leave the lamp lit.
    run(1.5f);
    EXPECT_FALSE(lit("right")) << "no blink after switching off";
    EXPECT_TRUE(showsDefault("right"));
  }
}

TEST_F(LampsTest, TwoSwitchOnsFlickerAndOneSwitchOffStopsBoth) {
  lights->OnDirectionalLightLeftOnOff(true);
  run(0.2f);
  lights->OnDirectionalLightLeftOnOff(true);  // keyboard and HUD toggle both
  // The second switch-on darkened the lit side; both timers now toggle it, so it
  // changes twice a period and the lit spells are short.
  std::vector<bool> seen;
  // Samples one second, a full blink period. The timers started 0.2 s apart, so changes are due at
  // about 0.5, 0.7 and 1.0 s after the first switch-on; a single timer would give only two.
  for (int i = 0; i < 50; ++i) {
    run(0.02f);
    seen.push_back(lit("left"));
  }
  int changes = 0;
  for (size_t i = 1; i < seen.size(); ++i) changes += seen[i] != seen[i - 1];
  EXPECT_GE(changes, 3) << "two blink timers flicker";
  lights->OnDirectionalLightLeftOnOff(false);
  // Both timers go by the same name, so one switch-off must leave none pending under it.
  EXPECT_FALSE(lights->timerPending("blinkDirectionalLightLeft"));
  run(1.5f);
  EXPECT_FALSE(lit("left"));
  EXPECT_TRUE(showsDefault("left"));
}

TEST_F(LampsTest, NightLightsLightBothGroupsAndRestoreTheirOwnLooks) {
  lights->OnNighLightOnOff(true);
  EXPECT_EQ(lamp["back"]->material(), lights->materialBackNightLight);
  EXPECT_EQ(lamp["front"]->material(), lights->materialFrontNightLight);
  EXPECT_EQ(lights->materialDefaultFrontNightLight, dark["front"]) << "captured when lit";
  // The two groups have different dark looks, so mixing up the captured defaults would show here
  // as the wrong material.
  lights->OnNighLightOnOff(false);
  EXPECT_TRUE(showsDefault("back"));
  EXPECT_TRUE(showsDefault("front"));
}

TEST_F(LampsTest, ReversingAndBrakeLampsFollowTheMotion) {
  // The lamp states before the call, the motion passed to followMotion, and the states expected
  // after it. Speed is in km/h and negative when rolling back.
  struct Row {
    const char* what;
    bool rearBefore, brakeBefore;
    float speed, rpm, force;
    bool rearAfter, brakeAfter;
  };
  // The reversing lamps light on a negative rpm once the bus really rolls back: -2 is enough,
  // while -0.3 leaves them as they were. A positive rpm darkens them. The brake lamps light when
  // force and speed have opposite signs, as with 20 and -3000, and darken when the signs agree or
  // the force is 0. With a force at standstill they keep their state.
  const Row rows[] = {
      {"reversing lights the reversing lamps", false, false, -2.f, -900.f, 0.f, true, false},
      {"reverse gear not yet rolling back changes nothing", false, false, -0.3f, -900.f, 0.f, false, false},
      {"reverse gear, still lit while slowing", true, false, -0.3f, -900.f, 0.f, true, false},
      {"rolling back with a positive rpm stays dark", false, false, -3.f, 700.f, 0.f, false, false},
      {"a positive rpm darkens them", true, false, -3.f, 700.f, 0.f, false, false},
      {"braking forward lights the brake lamps", false, false, 20.f, 800.f, -3000.f, false, true},
      {"braking backward lights them too", false, false, -4.f, -800.f, 2000.f, true, true},
      {"a force at 0 km/h keeps them lit", false, true, 0.f, 600.f, -500.f, false, true},
      {"a force at 0 km/h does not light them", false, false, 0.f, 600.f, -500.f, false, false},
      {"no force darkens them", false, true, 0.f, 600.f, 0.f, false, false},
      {"throttle while rolling forward darkens them", false, true, 15.f, 1500.f, 2500.f, false, false},
      {"reversing under power darkens them", true, true, -4.f, -900.f, -1500.f, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Brings the lamps to the starting state through the same calls the controller uses, so flag
    // and material agree before the motion is applied.
    lights->rearLights(r.rearBefore);
    lights->brakeLights(r.brakeBefore);
    lights->followMotion(r.speed, r.rpm, r.force);
    EXPECT_EQ(lights->rearLightOn, r.rearAfter);
    // Flag and material are checked separately, since a flag could change without the lamp being
    // repainted.
    EXPECT_EQ(lit("rear"), r.rearAfter);
    EXPECT_EQ(lights->brakeLightOn, r.brakeAfter);
    EXPECT_EQ(lit("brake"), r.brakeAfter);
    lights->rearLights(false);
    lights->brakeLights(false);
  }
}

// A gauge with its needle and number, as on the HUD.
template <class Gauge>
struct GaugeParts {
  Gauge* gauge = nullptr;
  Text* text = nullptr;
  Image* needle = nullptr;
  // The text and the needle become children of the gauge object. The gauge's own text field
  // differs by type, so the test sets it afterwards.
  GaugeParts(Scene& s, const char* name) {
    SceneObject& o = s.createObject(name);
    gauge = &o.addComponent<Gauge>();
    text = &s.createObject("Value", &o.transform()).addComponent<Text>();
    needle = &s.createObject("Needle", &o.transform()).addComponent<Image>();
    gauge->imageNeedle = needle;
    // The angle of the needle at a reading of zero.
    gauge->needleOffset = 135.f;
  }
  // Turns the x axis by the needle's rotation and reads its direction in the plane of the dial.
  // The result lies between -180 and 180 degrees, and the expected angles stay inside that range.
  float angle() const {
    const Vec3 x = needle->transform().localRotation() * Vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
  }
};

TEST_F(SceneTest, SpeedometerRoundsHalvesToEvenAndFreezesWhileReversing) {
  GaugeParts<SpeedometerController> g(*scene, "Speedometer");
  g.gauge->textSpeed = g.text;
  struct Row {
    float speed;
    const char* text;
    float needle;  // degrees
  };
  // The text rounds halves to the even number, so 98.5 gives 98 and 99.5 gives 100. The needle
  // uses the unrounded speed at 2.7 degrees per km/h: 42.3 turns it 114.21 degrees back from 135.
  // At -0.4 it goes slightly past zero to 136.08, while the text shows 0 without a minus sign.
  const Row rows[] = {
      {98.5f, "98", 135.f - 265.95f }, {99.5f, "100", 135.f - 268.65f },
      {0.f, "0", 135.f},                        {-0.4f, "0", 136.08f},
      {100.f, "100", 135.f - 270.f },    {42.3f, "42", 135.f - 114.21f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.speed);
    g.gauge->show(r.speed);
    EXPECT_EQ(g.text->text, r.text);
    EXPECT_NEAR(g.angle(), r.needle, 1e-3f);
  }
  // Faster than half a km/h backwards: text and needle keep what they showed.
  g.gauge->show(-3.f);
  // 42 is left over from the last row, so that row has to stay last or this value must change with
  // it.
  EXPECT_EQ(g.text->text, "42");
  EXPECT_NEAR(g.angle(), 135.f - 114.21f, 1e-3f);
}

TEST_F(SceneTest, TachometerShowsTwiceTheEngineSpeedEitherWay) {
  GaugeParts<TachometerController> g(*scene, "Tachometer");
  g.gauge->textRMP = g.text;
  g.gauge->maxDisplayedRMP = 9000.f;
  struct Row {
    float rpm;
    const char* text;
  };
  // The sign is dropped and the value doubled before rounding: 0.25 becomes 0.5 and shows 0, 0.75
  // becomes 1.5 and shows 2, and -1234.6 becomes 2469.2 and shows 2469.
  for (const Row& r : {Row{1000.f, "2000"}, Row{-1000.f, "2000"}, Row{0.25f, "0"}, Row{0.75f, "2"},
                       Row{-1234.6f, "2469"}}) {
    SCOPED_TRACE(r.rpm);
    g.gauge->show(r.rpm);
    EXPECT_EQ(g.text->text, r.text);
    const float value = float(std::stoi(r.text));
    // Computed from the rounded number, unlike the speedometer's needle. For 2000 it is 135 +
    // (-660000 + 1000) / 9000, about 61.78 degrees. The unrounded 2469.2 would be about 0.007
    // degrees off, more than the tolerance.
    EXPECT_NEAR(g.angle(), 135.f + (value * -330.f + 1000.f) / 9000.f, 1e-3f);
  }
}

// A HUD with two gauges and a camera following a bus, joined only by the view step that the camera
// runs.
struct ViewTest : SceneTest {
  vehicle::FollowCamera* camera = nullptr;
  SceneObject* hud = nullptr;
  Transform *speed = nullptr, *rpm = nullptr;
  std::shared_ptr<Material> glass = look("glass");
  void SetUp() override {
    SceneTest::SetUp();
    hud = &scene->createObject("GameHUD");
    speed = &scene->createObject("Speedometer", &hud->transform()).transform();
    rpm = &scene->createObject("Tachometer", &hud->transform()).transform();
    SceneObject& bus = scene->createObject("Bus");
    camera = &scene->createObject("Camera").addComponent<vehicle::FollowCamera>();
    camera->target = &bus;
    camera->glassMaterial = glass;
    // A local copy of the pointer, so the step captures the HUD itself and not the fixture.
    SceneObject* h = hud;
    camera->viewSteps.push_back([h](vehicle::FollowCamera& c) { applyViewLook(c, h); });
  }
};

TEST_F(ViewTest, DriversViewHidesTheGaugesAndTheOthersShowThemInTheSameFrame) {
  struct Row {
    vehicle::FollowCameraMode mode;
    float scale, alpha;
  };
  // Scale 0 hides a gauge and 1 shows it. The driver's view comes first and last, so the change is
  // tested in both directions.
  for (const Row& r : {Row{vehicle::FollowCameraMode::fixedView, 0.f, 0.19f},
                       Row{vehicle::FollowCameraMode::smoothFollow, 1.f, 0.84f},
                       Row{vehicle::FollowCameraMode::orbit, 1.f, 0.84f},
                       Row{vehicle::FollowCameraMode::fixedView, 0.f, 0.19f}}) {
    SCOPED_TRACE(int(r.mode));
    camera->setMode(int(r.mode));
    // A single frame after setMode, so a look that followed one frame late would fail.
    Engine::get().frame(0.02);
    EXPECT_EQ(speed->localScale(), Vec3(r.scale));
    EXPECT_EQ(rpm->localScale(), Vec3(r.scale));
    EXPECT_FLOAT_EQ(glass->color.a, r.alpha);
    EXPECT_EQ(Vec3(glass->color), Vec3(0.f));
  }
  camera->nextView();  // fixed -> smooth follow
  Engine::get().frame(0.02);
  EXPECT_EQ(speed->localScale(), Vec3(1.f));
}

TEST_F(ViewTest, WithoutABusOnlyTheDriversViewChangesAnything) {
  camera->target = nullptr;
  // The driver's view runs first to leave marks that the next mode could undo: scale 0 and alpha
  // 0.19.
  camera->setMode(int(vehicle::FollowCameraMode::fixedView));
  Engine::get().frame(0.02);
  EXPECT_EQ(speed->localScale(), Vec3(0.f));
  camera->setMode(int(vehicle::FollowCameraMode::smoothFollow));
  Engine::get().frame(0.02);
  EXPECT_EQ(speed->localScale(), Vec3(0.f)) << "no bus to follow: left as it was";
  EXPECT_FLOAT_EQ(glass->color.a, 0.19f);
  // No HUD at all: only the glass changes.
  camera->viewSteps = {[](vehicle::FollowCamera& c) { applyViewLook(c, nullptr); }};
  camera->setMode(int(vehicle::FollowCameraMode::fixedView));
  // The glass already stands at 0.19 from above. Moving it away first shows that the new step sets
  // it.
  glass->color.a = 0.5f;
  Engine::get().frame(0.02);
  EXPECT_FLOAT_EQ(glass->color.a, 0.19f);
}

TEST_F(SceneTest, CabWheelTurnsOneAndAHalfTurnsAtFullLock) {
  scene->createObject("Ground").addComponent<PlaneCollider>();
  SceneObject& bus = vehicle::buildBus(*scene, "BUS", vehicle::VehicleTuning::cityBus(), {0, 0.3f, 0}, 0.f, false);
  auto* c = bus.component<vehicle::BusPhysicsController>();
  SceneObject& column = scene->createObject("SteeringColumn", &bus.transform());
  // The lean belongs to the column and the turning to its child, so the wheel spins about its own
  // tilted axis.
  column.transform().setLocalEulerAngles({-32.f, 0.f, 0.f});
  SceneObject& wheel = scene->createObject("SteeringWheel", &column.transform());
  auto& w = column.addComponent<SteeringWheelController>();  // finds the bus's controller itself
  w.steeringWheel = &wheel.transform();
  for (float input : {0.25f, -0.5f, 1.f}) {
    SCOPED_TRACE(input);
    c->steerInput = input;
    // The steering angle follows the input over time. Three seconds let it reach its target, and
    // the assertion below confirms that before the wheel is compared.
    run(3.f);
    ASSERT_NEAR(c->currentSteerAngle(), input * c->maxSteerAngle(), 1e-3f);
    // 540 degrees at full input: 0.25 gives 135, -0.5 gives -270 and 1 gives one and a half turns.
    const Quat want = quatFromEuler({0.f, input * 540.f, 0.f});
    // A quaternion and its negative describe the same rotation, hence the absolute value; 1 means
    // the two orientations match.
    EXPECT_NEAR(std::abs(glm::dot(wheel.transform().localRotation(), want)), 1.f, 1e-5f);
  }
  EXPECT_EQ(w.vehicleController.get(), c);
  // Euler angles may come back as 328 instead of -32. Adding 32 gives 360, and the remainder makes
  // that 0.
  EXPECT_NEAR(std::remainder(column.transform().localEulerAngles().x + 32.f, 360.f), 0.f, 1e-3f)
      << "the column keeps its lean";
}

TEST_F(SceneTest, TrailerBrakesWithTheFrontAndTakesNothingElse) {
  SceneObject& front = scene->createObject("Front");
  auto& f = front.addComponent<vehicle::BusPhysicsController>();
  auto& rear = scene->createObject("Trailer").addComponent<vehicle::BusPhysicsController>();
  // The component sits on the front part and points at the rear one, so the brake value travels
  // from front to back.
  front.addComponent<TrailerController>().trailer = &rear;
  run(0.02f);
  f.brakeInput = 0.7f;
  // The other inputs are set to values other than 0, so copying any of them to the trailer would
  // show in the checks below.
  f.throttleInput = 1.f;
  f.steerInput = -1.f;
  f.handBrakeInput = 1.f;
  run(0.02f);
  EXPECT_FLOAT_EQ(rear.brakeInput, 0.7f);
  EXPECT_FLOAT_EQ(rear.throttleInput, 0.f);
  EXPECT_FLOAT_EQ(rear.steerInput, 0.f);
  EXPECT_FLOAT_EQ(rear.handBrakeInput, 0.f);
}

}  // namespace
