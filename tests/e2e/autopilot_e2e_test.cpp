// The real game, headless, played by the autopilot: whole missions with their
// stored progress, the failure path off the quay, and a bad bus name.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/game_process.hpp"

namespace {

using e2e::GameRun;

// Game seconds a first mission may take before the run counts as stuck; wall
// seconds before the test gives up on the process.
constexpr const char* kGameLimit = "1500";
constexpr double kWallLimit = 400.0;

std::vector<std::string> headless(const e2e::TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> a = {"--headless", "--data-dir", STOPLINE_DATA_DIR, "--settings",
                                (dir.path / "settings.json").string()};
  a.insert(a.end(), more.begin(), more.end());
  return a;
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

// Off the quay the land ends; below −50 the run fails, and nothing unlocks.
TEST(SeaDrive, FailsTheMissionAndStoresNoUnlock) {
  e2e::TempDir dir("sea");
  const GameRun run = e2e::runGame(
      headless(dir, {"--autopilot-sea", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1", "--quit-after", "900"}),
      kWallLimit);
  ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("RESULT bus=URBAN_NEW_YORK_BUS mission=1 status=failed"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("stop served"), std::string::npos) << run.out;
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
