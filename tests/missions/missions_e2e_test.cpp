// The shipped mission files against the real city: they regenerate identically,
// they pass the validator and every bus gets its full catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/setup.hpp"
#include "content/validator.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "missions/bus_roster.hpp"
#include "missions/mission_file.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(STOPLINE_SOURCE_DIR) / "Assets" / "Resources" / "Missions";
const fs::path kCity = fs::path(STOPLINE_DATA_DIR) / "scenes" / "GameScene.json";

// Keys are paths relative to `root`, so trees in different places can be compared by name. Binary
// mode keeps line ends as they are on disk, which a byte comparison needs.
std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out[fs::relative(e.path(), root).string()] = ss.str();
  }
  return out;
}

TEST(ShippedMissions, RegenerateByteForByte) {
  ASSERT_TRUE(fs::exists(kCity)) << "build the city first (target city_content)";
  const fs::path out = fs::temp_directory_path() / ("h4_missiongen_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  // The paths are quoted because the command goes through a shell, which would split them at
  // spaces.
  const std::string cmd = std::string("\"") + STOPLINE_BIN_DIR + "/missiongen\" --quiet --data-dir \"" +
                          STOPLINE_DATA_DIR + "\" --out \"" + out.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const auto fresh = treeOf(out / "Assets" / "Resources" / "Missions");
  const auto shipped = treeOf(kShipped);
  ASSERT_FALSE(shipped.empty());
  // Together with the search by name below, equal sizes also rule out extra generated files.
  EXPECT_EQ(fresh.size(), shipped.size());
  for (auto& [name, text] : shipped) {
    auto it = fresh.find(name);
    ASSERT_NE(it, fresh.end()) << name << " is not generated any more";
    EXPECT_EQ(it->second, text) << name << " differs: run missiongen --out " << STOPLINE_SOURCE_DIR;
  }
  fs::remove_all(out);
}

TEST(ShippedMissions, PassTheValidatorAndFillEveryCatalogue) {
  ASSERT_TRUE(fs::exists(kCity));
  auto& e = engine::Engine::get();
  e.reset();
  // Component types have to be registered before loadSceneFile, which creates them from the file.
  registerAllComponents(e.registry());
  e.resources().setDataDir(STOPLINE_DATA_DIR);
  e.scenes().setActive(std::make_unique<engine::Scene>("GameScene"));
  engine::Scene& scene = *e.activeScene();
  // The counter runs on for the whole process, so the difference is tested and not zero.
  const size_t errorsBefore = engine::errorCount();
  engine::loadSceneFile(scene, kCity.string());
  EXPECT_EQ(engine::errorCount(), errorsBefore) << "loading the city logged errors";

  // ADD_FAILURE does not end the test, so one run lists all errors of the city and the files.
  for (const ContentError& err : validateCity(scene)) ADD_FAILURE() << err.text();
  for (const ContentError& err : validateMissionFiles(scene, kShipped.string())) ADD_FAILURE() << err.text();

  // Resource paths come without root and extension: "Missions/BUS/0" is read from
  // Assets/Resources/Missions/BUS/0.txt. A file that cannot be opened gives nullopt, which the
  // reader takes as missing.
  const MissionTextSource shipped = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(fs::path(STOPLINE_SOURCE_DIR) / "Assets" / "Resources" / (path + ".txt"), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  for (const BusRosterEntry& bus : busRoster()) {
    const std::string name = vehiclePrefabName(bus.bus);
    auto catalogue = readMissionCatalogue(name, bus.vehicleName, bus.vehicleDifficulty, shipped);
    ASSERT_TRUE(catalogue) << name;
    // Difficulty 0 asks for 10 missions, 1 for 20 and 2 for 30; fewer files would give a smaller
    // catalogue.
    EXPECT_EQ(static_cast<int>(catalogue->size()), static_cast<int>(bus.vehicleDifficulty) * 10 + 10) << name;
    // A gap in the numbering leaves a slot without stations, which this catches even when the size
    // is right.
    for (const MissionConfig& m : *catalogue) EXPECT_GE(m.StationList.size(), 2u) << name << " " << m.MissionNumber;
  }
  // Destroys the scene, so `scene` must not be used after this.
  e.reset();
}

}  // namespace
