/*
 * Checks how the manager switches buses on and off and prepares one for driving, and how the
 * follow camera moves through its views. Tests build buses or plain objects in the fixture's
 * scene, change the selection or mode directly, and step the engine where a camera has to be
 * placed. Callbacks pushed into the step lists record what ran, and with which bus or view.
 */
#include <gtest/gtest.h>

#include "vehicle/articulated_bus.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"
#include "vehicle_fixture.hpp"

using namespace engine;
using namespace vehicle;

using VehicleManagerTest = VehicleFixture;

TEST_F(VehicleManagerTest, SelectionSwitchesThePreviousBusOffAndTheNewOneOn) {
  auto& a = buildBus(*scene, "A", VehicleTuning::cityBus(), {0, 0.3f, 0}, 0.f, false);
  auto& set = buildArticulatedBus(*scene, "SET", {10, 0.3f, 0}, 0.f, false);
  auto& tractor = set.transform().child(0).object();
  auto& c = buildBus(*scene, "C", VehicleTuning::cityBus(), {20, 0.3f, 0}, 0.f, false);
  auto& mgr = scene->createObject("M").addComponent<VehicleManager>();
  EXPECT_EQ(VehicleManager::instance, &mgr);
  mgr.vehicles = {&a, &tractor, &c};
  // Matched to the vehicles by index. A null entry, or an index past the end as for C, means the
  // bus itself is switched; for index 1 the whole set is switched instead of the tractor.
  mgr.switchObjects = {nullptr, &set};
  std::vector<std::string> selected;
  mgr.selectionSteps.push_back([&](VehicleManager&, SceneObject& bus) { selected.push_back(bus.name()); });

  mgr.selectVehicle(1);
  EXPECT_TRUE(set.activeSelf()) << "the articulated parent is the one switched";
  EXPECT_TRUE(tractor.activeSelf());
  EXPECT_EQ(mgr.currentVehicle(), &tractor);
  mgr.selectVehicle(0);
  EXPECT_FALSE(set.activeSelf());
  EXPECT_TRUE(tractor.activeSelf()) << "inside the set only the parent changes";
  EXPECT_TRUE(a.activeSelf());
  mgr.selectVehicle(2);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(c.activeSelf());
  mgr.selectVehicle(7);  // out of range: nothing changes
  EXPECT_EQ(mgr.currentIndex, 2);
  EXPECT_TRUE(c.activeSelf());
  // Three names for four calls: the index out of range runs no selection step either.
  EXPECT_EQ(selected, (std::vector<std::string>{"SET_FRONT", "A", "C"}));
}

TEST_F(VehicleManagerTest, SetupForDrivingEnablesTheBusAimsTheCameraAndRunsTheSteps) {
  auto& a = buildBus(*scene, "A", VehicleTuning::cityBus(), {0, 0.3f, 0}, 0.f, false);
  auto& cam = scene->createObject("Camera").addComponent<FollowCamera>();
  auto& mgr = scene->createObject("M").addComponent<VehicleManager>();
  mgr.vehicles = {&a};
  mgr.followCamera = &cam;
  auto& ctl = *a.component<BusPhysicsController>();
  // Switched off first, so the check for an enabled controller below cannot pass on the builder's
  // default.
  ctl.setEnabled(false);
  int steps = 0;
  // Adds 1 only when the step is handed the selected bus, so the total of 1 checks both the
  // argument and that it ran once.
  mgr.drivingSteps.push_back([&](VehicleManager&, SceneObject& bus) { steps += &bus == &a; });
  mgr.selectVehicle(0);
  mgr.setupForDriving();
  EXPECT_TRUE(ctl.enabled());
  EXPECT_EQ(cam.target.get(), &a);
  EXPECT_EQ(steps, 1);
}

TEST_F(VehicleManagerTest, FollowCameraCyclesItsViewsAndPlacesTheCamera) {
  auto& a = buildBus(*scene, "A", VehicleTuning::cityBus(), {0, 0.3f, 0}, 0.f, false);
  auto& camObj = scene->createObject("Camera");
  auto& cam = camObj.addComponent<FollowCamera>();
  cam.target = &a;
  std::vector<int> seen;
  cam.viewSteps.push_back([&](FollowCamera& f) { seen.push_back(f.modeIndex()); });
  cam.setMode(0);
  std::vector<FollowCameraMode> order;
  for (int i = 0; i < 4; ++i) {
    // The mode is recorded before moving on, so four entries show three views and the wrap back to
    // the first.
    order.push_back(cam.mode);
    cam.nextView();
  }
  EXPECT_EQ(order, (std::vector<FollowCameraMode>{FollowCameraMode::fixedView, FollowCameraMode::smoothFollow,
                                                  FollowCameraMode::orbit, FollowCameraMode::fixedView}));
  // The loop's last nextView went on past the first view, so the mode is set back before the
  // placement checks.
  cam.setMode(0);
  step();
  const Transform* view = a.transform().findDescendant("DriverView");
  ASSERT_NE(view, nullptr);
  EXPECT_LT(glm::length(camObj.transform().position() - view->position()), 1e-3f);
  cam.setMode(1);
  step();
  // Behind and above the bus, looking at it.
  EXPECT_LT(camObj.transform().position().z, a.transform().position().z - 10.f);
  EXPECT_GT(camObj.transform().position().y, 4.f);
  EXPECT_GT(glm::dot(camObj.transform().forward(), kForward), 0.8f);
  // One entry for each stepped frame. Changing the mode alone, as the loop above does, runs no
  // view step.
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

// The chase view through a turn: the bus yaws at 60°/s for 1.5 s while its body
// rocks; the view turns after it without passing it and keeps the horizon level.
TEST_F(VehicleManagerTest, FollowViewTurnsAfterTheBusWithoutSwingingOrTilting) {
  // A plain object without physics, so its pose is exactly what the loop sets.
  auto& bus = scene->createObject("Bus");
  auto& camObj = scene->createObject("Camera");
  auto& cam = camObj.addComponent<FollowCamera>();
  cam.target = &bus;
  cam.setMode(1);
  // Lets the camera take its place behind the bus before the turn starts.
  step();
  float busYaw = 0.f, maxLag = 0.f, lastCamYaw = 0.f, pitch0 = 0.f;
  bool first = true;
  for (int i = 0; i < 200; ++i) {
    const float t = float(i) * GameClock::kFixedStep;
    // 60 * 1.5 comes to about 90 degrees, well below 180, so the yaw from atan2 never wraps and
    // can be compared directly. The remaining steps give the view time to catch up.
    if (t < 1.5f) busYaw += 60.f * GameClock::kFixedStep;
    const float rock = 6.f * std::sin(t * 9.f);  // body roll and pitch on the springs
    bus.transform().setPositionAndRotation(bus.transform().position() + bus.transform().forward() * 0.2f,
                                           quatFromEuler({rock, busYaw, rock}));
    step();
    const Vec3 f = camObj.transform().forward();
    const float camYaw = glm::degrees(std::atan2(f.x, f.z));
    // Positive when the view looks down. The first frame's value is the reference, so a view that
    // copied the body's 6 degree rocking would fail.
    const float pitch = glm::degrees(std::asin(-f.y));
    if (first) pitch0 = pitch, first = false;
    EXPECT_NEAR(camObj.transform().right().y, 0.f, 1e-4f) << "the horizon tilts at " << t << " s";
    EXPECT_NEAR(pitch, pitch0, 1e-3f) << "the view nods with the body at " << t << " s";
    // Together with the next check this holds the camera's yaw between its own last value and the
    // bus's yaw, which rules out both overshoot and swinging back.
    EXPECT_LE(camYaw, busYaw + 1e-3f) << "the view swings past the bus at " << t << " s";
    EXPECT_GE(camYaw, lastCamYaw - 1e-3f) << "the view turns back at " << t << " s";
    maxLag = std::max(maxLag, busYaw - camYaw);
    lastCamYaw = camYaw;
  }
  EXPECT_LT(maxLag, 20.f) << "the view falls far behind the turn";
  EXPECT_NEAR(lastCamYaw, busYaw, 0.5f) << "the view settles behind the bus";
}

// A wall right behind the bus: the follow view comes in front of it instead of
// showing the inside of the building.
TEST_F(VehicleManagerTest, FollowViewStaysInFrontOfAWallBehindTheBus) {
  auto& bus = scene->createObject("Bus");
  auto& wall = scene->createObject("Wall");
  wall.transform().setPosition({0.f, 5.f, -8.f});
  // Two deep around z = -8, the wall fills z from -9 to -7, so a view in front of it has z above
  // -7.
  wall.addComponent<BoxCollider>().size = {40.f, 10.f, 2.f};
  auto& camObj = scene->createObject("Camera");
  auto& cam = camObj.addComponent<FollowCamera>();
  cam.target = &bus;
  cam.setMode(1);
  step();
  step();
  EXPECT_GT(camObj.transform().position().z, -7.f) << "the view is inside the wall";
  // The same scene without the check: the camera goes past the wall, which shows that the wall was
  // what held it forward.
  cam.keepOutOfWalls = false;
  step();
  EXPECT_LT(camObj.transform().position().z, -10.f) << "without the wall check the view stands 14 m back";
}
