/*
 * Presses the depart button in the menu scene and checks the change from garage to play: marked
 * stops, route, bus position, hand brake and camera. A locked mission must leave all of that as it
 * was. Each test runs a frame first, since that is what selects the bus and its mission.
 */
#include "tests/ui/menu_scene.hpp"

using namespace menutest;

namespace {
bool near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-3f; }
// A quaternion and its negative are the same turn, hence the absolute value; the limit allows
// about 1.6 degrees.
bool near(const engine::Quat& a, const engine::Quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }
}  // namespace

TEST_F(MenuScene, DepartureMarksStopsBuildsTheRouteAndPlacesTheBus) {
  frame();  // the urban bus, mission 1: stations 1, 3, 5
  SceneObject* bus = buses["URBAN_NEW_YORK_BUS"];
  // The pose is read before the click because departing moves the bus; it is compared below with
  // the pose the menu stored for the garage.
  const Vec3 garagePos = bus->transform().position();
  const engine::Quat garageRot = bus->transform().rotation();
  stops[3]->stopDone = true;  // left from an earlier run; marking does not clear it
  menu->OnDepartNowButtonClick();

  EXPECT_EQ(GameController::totalStopPointsCount, 3);
  for (int id : {1, 3, 5}) {
    EXPECT_TRUE(stops[id]->stopHere) << id;
    EXPECT_TRUE(stops[id]->stopSign->activeSelf()) << id;
  }
  EXPECT_FALSE(stops[6]->stopHere);
  EXPECT_FALSE(stops[6]->stopSign->activeSelf());

  std::vector<Waypoint*> route;
  for (auto& r : PathFinder::arrayOfPath) route.push_back(r.get());
  // Waypoints 2 and 4 are no stations of the mission but lie on the line between them, so the
  // route includes them.
  EXPECT_EQ(route, (std::vector<Waypoint*>{wp[1], wp[2], wp[3], wp[4], wp[5]}));
  EXPECT_EQ(PathFinder::nextWaypoint.get(), wp[1]);
  EXPECT_EQ(PathFinder::lastWaypoint.get(), wp[5]);

  // The spawn point is a child of the first station's stop, which puts the bus at the start of its
  // route.
  engine::Transform* spawn = stops[1]->object().transform().findChild(BusStop::kSpawnPointName);
  EXPECT_EQ(menu->startPosition.get(), &spawn->object());
  EXPECT_TRUE(near(bus->transform().position(), spawn->position()));
  EXPECT_TRUE(near(bus->transform().rotation(), spawn->rotation()));
  EXPECT_TRUE(near(MainMenuController::currenBusMenuPosition, garagePos));
  EXPECT_TRUE(near(MainMenuController::currenBusMenuRotation, garageRot));

  EXPECT_TRUE(handBrake->isOn);
  EXPECT_EQ(MainMenuController::gameStatus, GameStatus::game_play);
  EXPECT_FALSE(menuUI->activeSelf());
  EXPECT_TRUE(stopPoints->activeSelf());
  EXPECT_TRUE(game->mobileControl->enabled());
  // The camera is handed to the follow camera, which the manager now drives.
  EXPECT_EQ(camera->transform().parent(), nullptr);
  EXPECT_EQ(camera->fieldOfView, 60.f);
  EXPECT_EQ(manager->followCamera.get(), follow);
  EXPECT_TRUE(follow->enabled());
  EXPECT_EQ(follow->target.get(), bus);

  // Back in the garage view: on the bus's viewpoint again, field of view 40.
  CameraMenuController::Attach();
  // Attaching undoes the hand-over: the camera gets its parent back and the follow camera is
  // switched off.
  EXPECT_EQ(camera->transform().parent(), bus->transform().findDescendant("View"));
  EXPECT_EQ(camera->fieldOfView, 40.f);
  EXPECT_FALSE(follow->enabled());
}

TEST_F(MenuScene, ArticulatedBusMovesAsItsWholeSet) {
  frame();
  menu->OnScrollBarButtonClick(buttons["ARTICULATED_MOTOR_BUS"]);
  SceneObject* tractor = buses["ARTICULATED_MOTOR_BUS"];
  // The tractor is only one part of the set, so the set's own pose is what has to be stored and
  // moved.
  const Vec3 setPos = articulatedSet->transform().position();
  const Vec3 tractorLocal = tractor->transform().localPosition();
  menu->OnDepartNowButtonClick();
  engine::Transform* spawn = stops[1]->object().transform().findChild(BusStop::kSpawnPointName);
  EXPECT_TRUE(near(MainMenuController::currenBusMenuPosition, setPos));
  EXPECT_TRUE(near(articulatedSet->transform().position(), spawn->position()));
  EXPECT_TRUE(near(articulatedSet->transform().rotation(), spawn->rotation()));
  // The tractor's place within the set must not change, or it would shift against the rest of the
  // bus.
  EXPECT_EQ(tractor->transform().localPosition(), tractorLocal);
  EXPECT_EQ(GameController::totalStopPointsCount, 2);
}

TEST_F(MenuScene, LockedMissionDoesNotDepart) {
  frame();
  menu->OnRightButtonClick();  // mission 2 is still locked
  SceneObject* bus = buses["URBAN_NEW_YORK_BUS"];
  const Vec3 before = bus->transform().position();
  menu->OnDepartNowButtonClick();
  EXPECT_EQ(MainMenuController::gameStatus, GameStatus::main_menu);
  EXPECT_EQ(GameController::totalStopPointsCount, 0);
  EXPECT_TRUE(PathFinder::arrayOfPath.empty());
  // Station 3 belongs to the locked mission, so a departure would have marked its stop.
  EXPECT_FALSE(stops[3]->stopHere);
  EXPECT_EQ(bus->transform().position(), before);
  EXPECT_FALSE(handBrake->isOn);
  EXPECT_TRUE(menuUI->activeSelf());
  EXPECT_FALSE(game->mobileControl->enabled());
  // Still the garage's field of view; play uses 60.
  EXPECT_EQ(camera->fieldOfView, 40.f);
}
