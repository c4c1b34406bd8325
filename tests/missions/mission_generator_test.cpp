/*
 * Tests the mission generator on small bus lines built in an empty scene, from the ordering of one
 * mission list up to the files of a whole run. The fixture creates the traffic object, the line
 * controller and the generator; a test adds lines and buses, calls the generator, then reads the
 * returned list or the output directory. Lines and buses go into lists the generator reads, so
 * they must be added before it is called. Stops are compared by waypoint names, which come from an
 * id counter that starts again at 1 for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "missions/mission_file.hpp"
#include "missions/mission_generator.hpp"
#include "missions/vehicle_config.hpp"
#include "road/bus_line_controller.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;

namespace {

struct GeneratorFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::SceneObject* traffic = nullptr;
  BusLineController* lines = nullptr;
  MissionGenerator* gen = nullptr;
  fs::path out;
  int nextId = 1;

  void SetUp() override {
    engine::Engine::get().reset();
    // The scene manager takes the scene by unique_ptr, so the pointers in this fixture are
    // borrowed and must not be used after the reset in TearDown.
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("authoring"));
    scene = engine::Engine::get().activeScene();
    traffic = &scene->createObject("TrafficSystem");
    lines = &scene->createObject("BusLines").addComponent<BusLineController>();
    // Emptied so that line indices count just the lines a test adds; indexBusLine is checked
    // against them.
    lines->listOfBusLine.clear();
    gen = &scene->createObject("Generator").addComponent<MissionGenerator>();
    gen->busLineController = lines;
    // The process id keeps test processes that run at the same time out of each other's output.
    out = fs::temp_directory_path() / ("h4_gen_" + std::to_string(::getpid()));
    fs::remove_all(out);
    gen->outputRoot = out.string();
  }
  void TearDown() override {
    engine::Engine::get().reset();
    fs::remove_all(out);
  }

  Waypoint& wp(engine::Vec3 pos, bool withStop) {
    const int id = nextId++;
    auto& o = scene->createObject(Waypoint::nameForId(id), &traffic->transform());
    o.transform().setPosition(pos);
    Waypoint& w = o.addComponent<Waypoint>();
    if (withStop) w.busStop = &scene->createObject("Stop_" + std::to_string(id));
    return w;
  }
  // `stops` stop waypoints with a plain waypoint between each two; gaps grow so
  // that every run of stops has its own length.
  BusLine& addLine(LineType type, int stops) {
    BusLine line;
    line.lineType = type;
    line.listOfWaypoints.clear();
    float x = 0.f;
    for (int i = 0; i < stops; ++i) {
      line.listOfWaypoints.emplace_back(&wp({x, 0, 100.f * static_cast<float>(lines->listOfBusLine.size())}, true));
      // With i * i added, the stops of a four-stop line stand at x = 0, 10, 21 and 35, so the gaps
      // are 10, 11 and 14. Equal gaps would give different runs the same length, and InsertMission
      // drops equal distances.
      x += 10.f + static_cast<float>(i * i);
      // The last stop gets no plain waypoint after it, so the line ends on a stop.
      if (i + 1 < stops) line.listOfWaypoints.emplace_back(&wp({x - 3.f, 0, 0}, false));
    }
    // The metrics, busStopCount among them, must be in place before the line is copied into the
    // controller's list.
    computeBusLineMetrics(line);
    lines->listOfBusLine.push_back(line);
    // Refers to the element in the list, not to the local copy. The tests that keep this reference
    // add no second line after it.
    return lines->listOfBusLine.back();
  }
  VehicleConfig& bus(VehiclePrefabNames name, LineType type) {
    VehicleConfig& v = scene->createObject(vehiclePrefabName(name)).addComponent<VehicleConfig>();
    v.vehiclePrefabName = name;
    v.vehicleName = "Bus";
    v.lineType = type;
    gen->listOfVehicleConfig.emplace_back(&v);
    return v;
  }
  // Returns the names of the waypoints that have a stop, in line order, not the names of the
  // "Stop_" objects. These are the names that missions hold.
  std::vector<std::string> stopNames(const BusLine& line) {
    std::vector<std::string> names;
    for (auto& r : line.listOfWaypoints)
      if (r->busStop) names.push_back(r->object().name());
    return names;
  }
  // Maps file name to content, read in binary so that two runs compare byte for byte. A directory
  // that doesn't exist gives an empty map, the same as an empty directory.
  std::map<std::string, std::string> filesOf(VehiclePrefabNames bus) {
    std::map<std::string, std::string> files;
    const fs::path dir = gen->missionDirectory(bus);
    if (!fs::exists(dir)) return files;
    for (auto& e : fs::directory_iterator(dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      files[e.path().filename().string()] = ss.str();
    }
    return files;
  }
};

TEST(InsertMission, OrdersBySlotCountLaterFirstAndDropsEqualDistances) {
  std::vector<Mission> list;
  // The second {2, 20} repeats a distance with the same slot count, while {5, 10} repeats the
  // distance of {3, 10} with another slot count. Both must go, so distance alone decides what is a
  // duplicate.
  for (auto [slots, distance] : std::vector<std::pair<int, float>>{{3, 10}, {2, 20}, {3, 30}, {2, 20}, {4, 5}, {2, 40}, {5, 10}}) {
    Mission m;
    m.listOfWaypoints.resize(slots);
    m.totalDistance = distance;
    MissionGenerator::InsertMission(list, m);
  }
  std::vector<std::pair<size_t, float>> got;
  for (auto& m : list) got.emplace_back(m.listOfWaypoints.size(), m.totalDistance);
  // Fewer slots come first; among equal counts the later insert leads, so {2, 40} stands before
  // {2, 20} and {3, 30} before {3, 10}.
  EXPECT_EQ(got, (std::vector<std::pair<size_t, float>>{{2, 40}, {2, 20}, {3, 30}, {3, 10}, {4, 5}}));
}

TEST_F(GeneratorFixture, FillWaypointTakesConsecutiveStopsAndWrapsTheOrdinal) {
  // S1 X S2 X S3 X S4: three counted stops; S4, the last element, reads as ordinal 0.
  BusLine& line = addLine(LineType::municipal, 4);
  ASSERT_EQ(line.busStopCount, 3);
  const auto s = stopNames(line);
  struct Case {
    int first;
    size_t slots;
    std::vector<std::string> names;
  };
  // A run that goes past the last stop leaves its remaining slots empty: from ordinal 1 with four
  // slots it takes S2, S3 and S4, then an empty name. From ordinal 0 with three slots it takes S1
  // to S3 and never reaches the end.
  for (const Case& c : {Case{1, 2, {s[1], s[2]}}, Case{1, 4, {s[1], s[2], s[3], ""}}, Case{2, 3, {s[2], s[3], ""}},
                        Case{0, 3, {s[0], s[1], s[2]}}}) {
    std::vector<std::string> names(c.slots);
    gen->FillWaypoint(line, c.first, names);
    EXPECT_EQ(names, c.names) << "first " << c.first << ", slots " << c.slots;
  }
}

TEST_F(GeneratorFixture, MissionsAreRunsOfLaterStopsOnLinesOfTheBusType) {
  addLine(LineType::municipal, 12);  // 11 counted: treated as 7
  addLine(LineType::inter_municipal, 9);
  addLine(LineType::municipal, 5);
  VehicleConfig& v = bus(VehiclePrefabNames::SCHOOL_BUS, LineType::municipal);
  const std::vector<Mission> list = gen->drawMissions(v);
  ASSERT_FALSE(list.empty());
  std::set<float> distances;
  for (size_t i = 0; i < list.size(); ++i) {
    const Mission& m = list[i];
    ASSERT_NE(m.indexBusLine, 1) << "wrong line type";
    EXPECT_EQ(m.prefabName, VehiclePrefabNames::SCHOOL_BUS);
    const BusLine& line = lines->listOfBusLine[m.indexBusLine];
    // Counted stops are capped at 7, so the twelve-stop line gives c = 7 and up to 6 slots, while
    // the five-stop line gives c = 4 and up to 3.
    const int c = std::min(line.busStopCount, 7);
    EXPECT_GE(m.listOfWaypoints.size(), 2u);
    EXPECT_LE(m.listOfWaypoints.size(), static_cast<size_t>(std::max(c - 1, 2)));
    if (i > 0) {
      EXPECT_GE(m.listOfWaypoints.size(), list[i - 1].listOfWaypoints.size());
    }
    // The set spans both municipal lines, because a distance may occur just once in the bus's
    // whole list, not once per line.
    EXPECT_TRUE(distances.insert(m.totalDistance).second) << "duplicate distance kept";
    // The filled names are consecutive stops of the line starting at ordinal >= 1.
    const auto s = stopNames(line);
    // Finds where the run starts on its line; from there each filled slot must match the next
    // stop, and after the first empty slot no name may follow.
    auto at = std::find(s.begin(), s.end(), m.listOfWaypoints[0]);
    ASSERT_NE(at, s.end());
    EXPECT_GE(at - s.begin(), 1);
    EXPECT_LT(at - s.begin(), c);
    bool ended = false;
    for (const std::string& n : m.listOfWaypoints) {
      if (n.empty()) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "empty slots trail";
      ASSERT_NE(at, s.end());
      EXPECT_EQ(n, *at++);
    }
    EXPECT_GT(m.totalDistance, 0.f);
  }
}

TEST_F(GeneratorFixture, RunsAreRepeatableAndLeaveNoStaleFiles) {
  addLine(LineType::municipal, 10);
  addLine(LineType::inter_municipal, 10);
  addLine(LineType::municipal, 8);
  bus(VehiclePrefabNames::SCHOOL_BUS, LineType::municipal);
  bus(VehiclePrefabNames::TRAVEL_RED_BUS, LineType::inter_municipal);
  lines->listOfBusLine[2].lineType = LineType::municipal;

  ASSERT_TRUE(gen->GenerateAllMissions());
  const auto first = filesOf(VehiclePrefabNames::SCHOOL_BUS);
  ASSERT_FALSE(first.empty());
  // indexMission ends as the number of files written for the bus.
  EXPECT_EQ(static_cast<int>(first.size()), gen->listOfVehicleConfig[0]->indexMission);
  for (auto& [name, text] : first) {
    MissionConfig m;
    std::string error;
    EXPECT_TRUE(parseMissionFile(text, m, error)) << name << ": " << error;
  }
  // A stale file from a longer earlier run, and an unrelated one.
  std::ofstream(fs::path(gen->missionDirectory(VehiclePrefabNames::SCHOOL_BUS)) / "99.txt") << "old";
  std::ofstream(fs::path(gen->missionDirectory(VehiclePrefabNames::SCHOOL_BUS)) / "notes.md") << "keep";
  // The line index is state that outlives a run, so it is put back to its starting value before
  // the second one.
  gen->currentIndexBusLine = 0;
  ASSERT_TRUE(gen->GenerateAllMissions());
  auto second = filesOf(VehiclePrefabNames::SCHOOL_BUS);
  EXPECT_EQ(second.count("notes.md"), 1u);
  second.erase("notes.md");
  EXPECT_EQ(second, first);
  EXPECT_FALSE(filesOf(VehiclePrefabNames::TRAVEL_RED_BUS).empty());
}

// Having no matching line is not an error: the run still succeeds, and the bus ends with a count
// of 0 and no files.
TEST_F(GeneratorFixture, BusWithoutLinesOfItsTypeGetsNoFiles) {
  addLine(LineType::municipal, 10);
  VehicleConfig& v = bus(VehiclePrefabNames::TRAVEL_BLUE_BUS, LineType::inter_municipal);
  ASSERT_TRUE(gen->GenerateAllMissions());
  EXPECT_EQ(v.indexMission, 0);
  EXPECT_TRUE(filesOf(VehiclePrefabNames::TRAVEL_BLUE_BUS).empty());
}

TEST_F(GeneratorFixture, MissingContentEndsTheRunWithAnError) {
  BusLine& line = addLine(LineType::municipal, 10);
  bus(VehiclePrefabNames::SCHOOL_BUS, LineType::municipal);
  bus(VehiclePrefabNames::NFL_TEAM_BUS, LineType::municipal);
  // Stops and plain waypoints alternate, so index 2 is the second stop, ordinal 1, where runs may
  // begin.
  line.listOfWaypoints[2]->object().setName("Renamed");  // no longer an id name: the writer fails
  EXPECT_FALSE(gen->GenerateAllMissions());
  ASSERT_FALSE(gen->errors().empty());
  EXPECT_NE(gen->errors().front().find("Renamed"), std::string::npos) << gen->errors().front();
  // The school bus was added first and fails first, so the run stops before it reaches this bus.
  EXPECT_TRUE(filesOf(VehiclePrefabNames::NFL_TEAM_BUS).empty()) << "the rest of the run is not done";

  // Ten stops with nine waypoints between them use ids 1 to 19, so there is no waypoint 404, and
  // measuring the distance throws instead of skipping the name.
  std::vector<std::string> names{"WayPoint_1", "WayPoint_404"};
  EXPECT_THROW(gen->GetTotalDistance(names), std::runtime_error);
}

}  // namespace
