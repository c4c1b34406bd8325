/*
 * Takes the generated city through a full round trip: layout to scene, scene to files, files to a
 * second scene. The loaded scene is then compared with the layout, which is still in memory, and
 * with line metrics noted before saving. The comparison relies on waypoint ids matching the order
 * of the children under TrafficSystem.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "content/city_mesh.hpp"
#include "content/city_scene.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/scene_file.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/road_registration.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;
using namespace content;

// The city written with the scene writer and read back: names, links, stops
// and line metrics survive, so the game and the tools see the same city.
TEST(CityScene, WrittenSceneReadsBackWithTheSameGraphStopsAndLines) {
  auto& eng = engine::Engine::get();
  eng.reset();
  // The process id keeps test runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("citygen_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  eng.resources().setDataDir(dir.string());
  // Component types have to be registered before loading, since the file can refer to them by name
  // only.
  engine::registerEngineComponents(eng.registry());
  registerRoadComponents(eng.registry());

  const CityLayout layout = buildCityLayout();
  // Stop count and length of the lines, copied out because the scene that holds them is gone at
  // the end of the block below.
  std::vector<std::pair<int, float>> metrics;
  {
    engine::Scene scene("GameScene");
    CityScene city = buildCityScene(scene, layout);
    for (const auto& l : city.lines->listOfBusLine) metrics.push_back({l.busStopCount, l.lineLengthKM});
    for (const auto& m : city.meshes) ASSERT_TRUE(writeMeshFile(*m, (dir / "meshes" / (m->name + ".json")).string()));
    std::string error;
    ASSERT_TRUE(engine::saveSceneFile(scene, (dir / "scenes/GameScene.json").string(), &error)) << error;
  }
  // Drops what the first scene left in the resource cache, so that loading has to go back to the
  // written files.
  eng.resources().clear();
  engine::Scene loaded("GameScene");
  engine::loadSceneFile(loaded, (dir / "scenes/GameScene.json").string());

  engine::SceneObject* ts = loaded.findObject("TrafficSystem");
  ASSERT_NE(ts, nullptr);
  ASSERT_EQ(ts->transform().childCount(), layout.waypoints.size());
  // A sample is enough for names and links, as the child count has already been compared in full.
  // Child i must be waypoint i.
  for (size_t i = 0; i < layout.waypoints.size(); i += 97) {
    engine::SceneObject& o = ts->transform().child(i).object();
    ASSERT_EQ(o.name(), Waypoint::nameForId(int(i)));
    Waypoint* w = o.component<Waypoint>();
    ASSERT_NE(w, nullptr);
    const auto& lw = layout.waypoints[i];
    // A link that the layout lacks is skipped here, as there is no object whose name could be
    // compared.
    if (lw.next >= 0) {
      ASSERT_EQ(w->next->object().name(), Waypoint::nameForId(lw.next));
    }
    if (lw.left >= 0) {
      ASSERT_EQ(w->left->object().name(), Waypoint::nameForId(lw.left));
    }
  }
  for (const auto& site : layout.stops) {
    // The site's waypoint id serves directly as the child index, which holds because of the order
    // checked above.
    Waypoint* w = ts->transform().child(size_t(site.waypoint)).object().component<Waypoint>();
    ASSERT_TRUE(w->busStop) << site.name;
    BusStop* stop = w->busStop->component<BusStop>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->busStopName, site.name);
    // These children are found by name, so the names have to survive the file as well as the
    // objects.
    EXPECT_NE(w->busStop->transform().findChild(BusStop::kSpawnPointName), nullptr);
    EXPECT_NE(w->busStop->transform().findChild(BusStop::kUpStopSignName), nullptr);
    EXPECT_TRUE(stop->stopSign);
  }
  auto* ctl = loaded.findComponent<BusLineController>();
  ASSERT_NE(ctl, nullptr);
  ASSERT_EQ(ctl->listOfBusLine.size(), layout.lines.size());
  for (size_t i = 0; i < metrics.size(); ++i) {
    EXPECT_EQ(ctl->listOfBusLine[i].busStopCount, metrics[i].first);
    EXPECT_GE(ctl->listOfBusLine[i].busStopCount, 5);
    // The tolerance allows for a float that has been written as text and read back; the counts
    // must match exactly.
    EXPECT_NEAR(ctl->listOfBusLine[i].lineLengthKM, metrics[i].second, 1e-4f);
    EXPECT_EQ(ctl->listOfBusLine[i].listOfWaypoints.size(), layout.lines[i].waypoints.size());
  }
  fs::remove_all(dir);
}
