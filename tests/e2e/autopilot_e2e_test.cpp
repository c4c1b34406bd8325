// The real game, headless, played by the autopilot: whole missions with their
// stored progress, the failure path off the quay, and a bad bus name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "tests/e2e/game_process.hpp"

namespace {

using e2e::GameRun;

// Game seconds a first mission may take before the run counts as stuck; wall
// seconds before the test gives up on the process.
constexpr const char* kGameLimit = "1500";
constexpr double kWallLimit = 400.0;

namespace fs = std::filesystem;

std::vector<std::string> headless(const e2e::TempDir& dir, std::vector<std::string> more,
                                  const std::string& data = STOPLINE_DATA_DIR) {
  std::vector<std::string> a = {"--headless", "--data-dir", data, "--settings", (dir.path / "settings.json").string()};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A copy of the built data folder that one test changes.
fs::path copyOfData(const e2e::TempDir& dir) {
  const fs::path data = dir.path / "data";
  fs::copy(STOPLINE_DATA_DIR, data, fs::copy_options::recursive);
  return data;
}

nlohmann::json* findObject(nlohmann::json& objects, int id) {
  for (nlohmann::json& o : objects) {
    if (o.value("id", -1) == id) return &o;
    if (o.contains("children"))
      if (nlohmann::json* f = findObject(o["children"], id)) return f;
  }
  return nullptr;
}

nlohmann::json* findComponent(nlohmann::json& objects, const std::string& type, int* ownerId = nullptr) {
  for (nlohmann::json& o : objects) {
    if (o.contains("components"))
      for (nlohmann::json& c : o["components"])
          if (c.value("type", "") == type) {
          if (ownerId) *ownerId = o["id"].get<int>();
          return &c;
        }
    if (o.contains("children"))
      if (nlohmann::json* f = findComponent(o["children"], type, ownerId)) return f;
  }
  return nullptr;
}

// A copy of the data folder whose game scene `patch` changed, given the scene's
// objects, the garage's MainMenuController and the id of its object; empty when
// there is no such controller or the patch found nothing to change.
fs::path dataWithMenuPatched(const e2e::TempDir& dir,
                             const std::function<bool(nlohmann::json& objects, nlohmann::json& menu, int menuId)>& patch) {
  const fs::path data = copyOfData(dir);
  const fs::path sceneFile = data / "scenes" / "GameScene.json";
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(sceneFile));
  int menuId = -1;
  nlohmann::json* menu = findComponent(scene["objects"], "MainMenuController", &menuId);
  if (!menu || !patch(scene["objects"], *menu, menuId)) return {};
  std::ofstream(sceneFile) << scene.dump();
  return data;
}

int storedInt(const nlohmann::json& values, const std::string& key, int fallback) {
  auto it = values.find(key);
  return it != values.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

class FirstMission : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstMission, CompletesAndUnlocksAndSelectsTheNext) {
  const std::string bus = GetParam();
  e2e::TempDir dir(bus);
  const GameRun run = e2e::runGame(
      headless(dir, {"--autopilot", "--bus", bus, "--mission", "1", "--quit-after", kGameLimit}), kWallLimit);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  std::smatch m;
  const std::regex result("RESULT bus=" + bus + " mission=1 status=complete stops=(\\d+)/(\\d+) sim_s=");
  ASSERT_TRUE(std::regex_search(run.out, m, result)) << run.out;
  // In traffic: no red light crossed, no car touched, as the physics saw it.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("RESULT bus=" + bus + " mission=1 status=complete .* "
                                                    "red_lights_run=0 car_contacts=0")))
      << run.out;
  const int total = std::stoi(m[2]);
  EXPECT_GE(total, 2);
  EXPECT_EQ(std::stoi(m[1]), total);
  // Every stop was served in turn, then the garage came back.
  for (int k = 1; k <= total; ++k)
    EXPECT_NE(run.out.find("stop served " + std::to_string(k) + " of " + std::to_string(total)), std::string::npos)
        << "stop " << k << ":\n" << run.out;
  EXPECT_LT(run.out.find("departure"), run.out.find(": complete"));
  EXPECT_LT(run.out.find(": complete"), run.out.find("back in garage"));

  const nlohmann::json values = e2e::storedValues(dir.path / "settings.json");
  // Keys count missions from 0: mission 2 is unlocked under "_1".
  EXPECT_EQ(storedInt(values, "MISSION_" + bus + "_1", 0), 1) << values.dump();
  EXPECT_EQ(storedInt(values, "MISSION_" + bus + "_actual_mission_number", -1), 1) << values.dump();
}

INSTANTIATE_TEST_SUITE_P(Buses, FirstMission, ::testing::Values("URBAN_NEW_YORK_BUS", "ARTICULATED_MOTOR_BUS"));

// Played with the arrows, D and Space alone, decided and carried out as late as
// a keyboard player would: the first mission of the New York bus still completes.
TEST(KeysOnly, FirstMissionOfTheNewYorkBusCompletes) {
  e2e::TempDir dir("keys");
  const GameRun run = e2e::runGame(
      headless(dir, {"--autopilot-keys", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1", "--quit-after", kGameLimit}),
      kWallLimit);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("RESULT bus=URBAN_NEW_YORK_BUS mission=1 status=complete"), std::string::npos) << run.out;
  const nlohmann::json values = e2e::storedValues(dir.path / "settings.json");
  EXPECT_EQ(storedInt(values, "MISSION_URBAN_NEW_YORK_BUS_1", 0), 1) << values.dump();
  // The route's time went on record and the completion panel shows it.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("complete: Time (\\d+):(\\d\\d) .*first best time")))
      << run.out;
  const int shownSeconds = std::stoi(m[1]) * 60 + std::stoi(m[2]);
  ASSERT_TRUE(values.contains("STOPLINE_BEST_TIME_URBAN_NEW_YORK_BUS_1")) << values.dump();
  const nlohmann::json& best = values["STOPLINE_BEST_TIME_URBAN_NEW_YORK_BUS_1"];
  const double stored = best.is_object() ? best.value("value", 0.0) : best.get<double>();
  EXPECT_NEAR(stored, shownSeconds, 1.0);
  EXPECT_GT(stored, 20.0);
}

// Off the quay the land ends; below −50 the run fails, and nothing unlocks.
TEST(SeaDrive, FailsTheMissionAndStoresNoUnlock) {
  e2e::TempDir dir("sea");
  const GameRun run = e2e::runGame(
      headless(dir, {"--autopilot-sea", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1", "--quit-after", "900"}),
      kWallLimit);
  ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("RESULT bus=URBAN_NEW_YORK_BUS mission=1 status=failed"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("stop served"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("failed: The bus fell into the sea."), std::string::npos) << "the panel names the cause\n"
                                                                                  << run.out;
  EXPECT_NE(run.out.find("back in garage"), std::string::npos) << run.out;

  const nlohmann::json values = e2e::storedValues(dir.path / "settings.json");
  EXPECT_EQ(storedInt(values, "MISSION_URBAN_NEW_YORK_BUS_2", 0), 0) << values.dump();
  EXPECT_EQ(storedInt(values, "MISSION_URBAN_NEW_YORK_BUS_actual_mission_number", 0), 0) << values.dump();
}

// Cut off during mission 1: it is the time-out, and every later mission, never
// reached, is reported locked.
TEST(WholeCatalogue, MissionsAfterATimeOutAreReportedLocked) {
  e2e::TempDir dir("cutoff");
  const GameRun run =
      e2e::runGame(headless(dir, {"--all-missions", "--bus", "URBAN_NEW_YORK_BUS", "--quit-after", "20"}), kWallLimit);
  EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
  EXPECT_NE(run.out.find("RESULT bus=URBAN_NEW_YORK_BUS mission=1 status=timeout"), std::string::npos) << run.out;
  const std::regex locked("RESULT bus=URBAN_NEW_YORK_BUS mission=([0-9]+) status=locked");
  std::vector<int> missions;
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), locked); it != std::sregex_iterator(); ++it)
    missions.push_back(std::stoi((*it)[1]));
  ASSERT_FALSE(missions.empty()) << run.out;
  for (size_t i = 0; i < missions.size(); ++i) EXPECT_EQ(missions[i], int(i) + 2) << run.out;
}

// The garage's depart button also makes a call whose argument has the wrong type: the
// call fails with an error line in the middle of a mission that otherwise completes.
TEST(AutopilotErrors, AnErrorLoggedDuringAMissionFailsTheRun) {
  e2e::TempDir dir("error");
  const fs::path data = dataWithMenuPatched(dir, [](nlohmann::json& objects, nlohmann::json& menu, int menuId) {
    nlohmann::json* depart = findObject(objects, menu["fields"]["departNowButton"]["object"].get<int>());
    bool patched = false;
    if (depart)
      for (nlohmann::json& c : (*depart)["components"])
        if (c["type"] == "Button") {
          c["fields"]["onClick"].push_back(
              {{"target", {{"object", menuId}}}, {"operation", "OnScrollBarButtonClick"}, {"argument", 7}});
          patched = true;
        }
    return patched;
  });
  ASSERT_FALSE(data.empty());

  const GameRun run = e2e::runGame(
      headless(dir, {"--autopilot", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1", "--quit-after", kGameLimit},
               data.string()),
      kWallLimit, {}, e2e::Errors::expected);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("RESULT bus=URBAN_NEW_YORK_BUS mission=1 status=complete .* "
                                                       "errors=(\\d+)")))
      << run.out;
  EXPECT_EQ(std::stoi(m[1]), 1) << run.out;
  const std::vector<std::string> errors = e2e::errorLines(run.err);
  ASSERT_EQ(errors.size(), 1u) << run.err;
  EXPECT_NE(errors[0].find("MainMenuController"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("OnScrollBarButtonClick"), std::string::npos) << errors[0];
}

// An invisible panel left over the whole garage: a finger cannot reach the depart
// button, so neither can the autopilot.
TEST(AutopilotErrors, AButtonUnderAnotherWidgetCannotBePressed) {
  e2e::TempDir dir("covered");
  const fs::path data = dataWithMenuPatched(dir, [](nlohmann::json& objects, nlohmann::json& menu, int) {
    nlohmann::json* ui = findObject(objects, menu["fields"]["MenuUI"]["object"].get<int>());
    if (!ui) return false;
    (*ui)["children"].push_back(
        {{"name", "LeftoverPanel"},
         {"id", 990001},
         {"components",
          {{{"type", "LayoutRect"},
            {"id", 990002},
            {"fields", {{"anchorMin", {0.0, 0.0}}, {"anchorMax", {1.0, 1.0}}, {"size", {0.0, 0.0}}}}},
           {{"type", "Image"}, {"id", 990003}, {"fields", {{"color", {0.0, 0.0, 0.0, 0.0}}}}}}}});
    return true;
  });
  ASSERT_FALSE(data.empty());

  const GameRun run = e2e::runGame(
      headless(dir, {"--autopilot", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1", "--quit-after", "300"},
               data.string()),
      kWallLimit);
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_EQ(run.out.find("departure"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("LeftoverPanel' is on top of it"), std::string::npos) << run.err;
}

// A bus whose catalogue is gone plays nothing and reports nothing: both the bus's own
// run and the every-mission run count that as a failure.
TEST(WholeCatalogue, ABusWithoutMissionsFailsTheRun) {
  e2e::TempDir dir("nocatalogue");
  const fs::path data = copyOfData(dir);
  ASSERT_TRUE(fs::remove_all(data / "Missions" / "SCHOOL_BUS") > 0);

  const GameRun one = e2e::runGame(
      headless(dir, {"--all-missions", "--bus", "SCHOOL_BUS", "--quit-after", "60"}, data.string()), kWallLimit, {},
      e2e::Errors::expected);
  EXPECT_EQ(one.exitCode, 1) << one.out << one.err;
  EXPECT_EQ(one.out.find("RESULT"), std::string::npos) << one.out;
  EXPECT_NE(one.err.find("SCHOOL_BUS has no missions"), std::string::npos) << one.err;

  // Cut short after the garage: the other buses time out in their first mission. Headless
  // game time follows the wall clock while the scene loads, so the limit leaves room for
  // twelve loads sharing two cores.
  const GameRun all =
      e2e::runGame(headless(dir, {"--all-missions", "--quit-after", "30"}, data.string()), kWallLimit, {},
                   e2e::Errors::expected);
  EXPECT_NE(all.exitCode, 0) << all.out << all.err;
  EXPECT_EQ(all.out.find("RESULT bus=SCHOOL_BUS "), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(" buses_failed=1/"), std::string::npos) << all.out;
  EXPECT_NE(all.err.find("the run of SCHOOL_BUS ended with code 1 after 0 RESULT lines"), std::string::npos)
      << all.err;
}

TEST(AutopilotErrors, UnknownBusNamesTheBusesAndPlaysNothing) {
  e2e::TempDir dir("badbus");
  const GameRun run =
      e2e::runGame(headless(dir, {"--autopilot", "--bus", "NO_SUCH_BUS", "--quit-after", "60"}), kWallLimit);
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_NE(run.err.find("no bus 'NO_SUCH_BUS'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("URBAN_NEW_YORK_BUS"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("RESULT"), std::string::npos) << run.out;
}

}  // namespace
