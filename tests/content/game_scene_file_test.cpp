#include <gtest/gtest.h>

#include <string>

#include "bus/door_controller.hpp"
#include "content/bus_models.hpp"
#include "content/game_scene.hpp"
#include "content/game_scene_checks.hpp"
#include "content/passengers.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene_file.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_waypoint.hpp"
#include "tests/content/game_scene_fixture.hpp"

using namespace content;
using engine::SceneObject;
using engine::Vec3;

// The scene citygen wrote, read back with every component: nothing the game
// looks up by name, tag or field is missing after the round trip.
TEST_F(GameSceneFixture, BuiltSceneFileHoldsEveryNamedObjectAndWiring) {
  engine::Engine::get().resources().setDataDir(STOPLINE_DATA_DIR);
  engine::Scene scene("GameScene");
  const size_t errorsBefore = engine::errorCount();
  engine::loadSceneFile(scene, std::string(STOPLINE_DATA_DIR) + "/scenes/GameScene.json");
  EXPECT_EQ(engine::errorCount(), errorsBefore) << "loading the scene logged errors";
  EXPECT_EQ(allErrors(validateGameContent(scene)), "");
  // Each bus's path volumes, in order, carry 1 to 4.
  for (VehiclePrefabNames id : allBuses()) {
    SceneObject* bus = scene.findObject(vehiclePrefabName(id), true);
    ASSERT_TRUE(bus) << vehiclePrefabName(id);
    engine::Transform* group = bus->transform().findChild("PassengerWaypoints");
    ASSERT_TRUE(group);
    ASSERT_EQ(group->childCount(), 4u);
    for (size_t k = 0; k < 4; ++k)
      EXPECT_EQ(group->child(k).object().component<PassengerWaypoint>()->nextIndex, int(k) + 1);
  }
}

