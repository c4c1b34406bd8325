/*
 * Builds a small city in the engine's active scene, damages it or writes mission files into a
 * temporary folder, and checks what validateCity and validateMissionFiles report. The fixture's
 * all() runs both validators and joins their results, so a test need not care which one found the
 * fault. The valid content must give an empty list, while a table row breaks the city or a file
 * and looks for an error with the right object and rule. The last test extends the city and passes
 * the output of MissionGenerator through the file validator.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content/validator.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "missions/mission_generator.hpp"
#include "missions/vehicle_config.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;

namespace {

// A valid little city: waypoints 1..8 in a row, linked straight on, stops at
// 2, 4, 6 and 8 (each with a spawn point), one line over all of them.
struct ValidatorFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::SceneObject* traffic = nullptr;
  BusLineController* lines = nullptr;
  // Keyed by waypoint id, not by slot: w[3] is waypoint 3, which sits in slot 2 of the line. The
  // components live in the scene, so these pointers end with the reset in TearDown.
  std::map<int, Waypoint*> w;
  fs::path dir;

  void SetUp() override {
    // The engine is one object shared by the tests of this process, so the state of the previous
    // one goes first.
    engine::Engine::get().reset();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("city"));
    scene = engine::Engine::get().activeScene();
    traffic = &scene->createObject("TrafficSystem");
    for (int id = 1; id <= 8; ++id) {
      auto& o = scene->createObject(Waypoint::nameForId(id), &traffic->transform());
      // Squared ids give each segment its own length: x is 15, 60, 135 and so on up to 960, with
      // gaps growing from 45 to 225.
      o.transform().setPosition({15.f * static_cast<float>(id * id), 0, 100});
      w[id] = &o.addComponent<Waypoint>();
      // Linked from the predecessor, which already exists; waypoint 8 ends the chain without a
      // next.
      if (id > 1) w[id - 1]->next = w[id];
      if (id % 2 == 0) {
        auto& s = scene->createObject("Stop_" + std::to_string(id));
        s.transform().setPosition(o.transform().position() + engine::Vec3(4, 0, 0));
        s.addComponent<BusStop>();
        scene->createObject(BusStop::kSpawnPointName, &s.transform());
        w[id]->busStop = &s;
      }
    }
    lines = &scene->createObject("BusLines").addComponent<BusLineController>();
    lines->listOfBusLine[0].listOfWaypoints.clear();
    for (int id = 1; id <= 8; ++id) lines->listOfBusLine[0].listOfWaypoints.emplace_back(w[id]);
    // Must follow the filling of the slots, as the validator compares the stored metrics with the
    // line.
    computeBusLineMetrics(lines->listOfBusLine[0]);
    // The process id keeps test processes running side by side out of each other's folder. The
    // folder is not created here but by mission(), so rows that break just the city validate a
    // path that does not exist.
    dir = fs::temp_directory_path() / ("h4_validator_" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    engine::Engine::get().reset();
    fs::remove_all(dir);
  }
  // Writes file `n` of a bus. `stations` needs a comma after each id, because commas are what is
  // counted: "2,4,6," gives StationsCount 3 and the flags "1,1,1,". A `count` of 0 or more
  // replaces the counted number, so "2,4," with 5 makes a file that contradicts itself.
  void mission(const std::string& bus, int n, const std::string& stations, int line = 0, int count = -1) {
    fs::create_directories(dir / bus);
    int k = 0;
    std::string enabled;
    for (char c : stations)
      if (c == ',') ++k, enabled += "1,";
    std::ofstream(dir / bus / (std::to_string(n) + ".txt"))
        << "StationsCount," << (count < 0 ? k : count) << "\nTotalDistance,1\nStationsList," << stations
        << "\nStationsEnabled," << enabled << "\nInvertedTrack,0,\nIndexBusLine," << line << "\n";
  }
  std::vector<ContentError> all() {
    auto e = validateCity(*scene);
    auto m = validateMissionFiles(*scene, dir.string());
    e.insert(e.end(), m.begin(), m.end());
    return e;
  }
  // No errors give "", so comparing with "" prints the full list of errors when a test fails.
  static std::string joined(const std::vector<ContentError>& e) {
    std::string s;
    for (auto& x : e) s += x.text() + "\n";
    return s;
  }
};

TEST_F(ValidatorFixture, ValidContentPasses) {
  mission("SCHOOL_BUS", 0, "2,4,6,");
  mission("SCHOOL_BUS", 1, "4,6,8,");
  EXPECT_EQ(joined(all()), "");
}

// `apply` is stored when the table is built, before any scene exists, and runs in the test body
// once SetUp has made the city.
struct Breakage {
  const char* name;
  std::function<void(ValidatorFixture&)> apply;
  std::string object;  // the error names it
  std::string rule;    // and says this
};

class ValidatorRejects : public ValidatorFixture, public ::testing::WithParamInterface<Breakage> {};

TEST_P(ValidatorRejects, NamingObjectAndRule) {
  const Breakage& b = GetParam();
  b.apply(*this);
  const auto errors = all();
  bool found = false;
  // Object and rule must match within the same error; further errors are allowed, since one
  // breakage can violate several rules.
  for (auto& e : errors) found |= e.object.find(b.object) != std::string::npos && e.rule.find(b.rule) != std::string::npos;
  EXPECT_TRUE(found) << "got:\n" << joined(errors);
}

INSTANTIATE_TEST_SUITE_P(
    Content, ValidatorRejects,
    ::testing::Values(
        Breakage{"ChildWithoutWaypoint", [](auto& f) { f.scene->createObject("Lamp", &f.traffic->transform()); },
                 "TrafficSystem/Lamp", "without a Waypoint"},
        Breakage{"LeadingZeroName", [](auto& f) { f.w[3]->object().setName("WayPoint_03"); }, "WayPoint_03", "followed by its id"},
        Breakage{"DuplicateId", [](auto& f) { f.w[3]->object().setName("WayPoint_5"); }, "WayPoint_5", "also used by"},
        Breakage{"StopWithoutBusStop", [](auto& f) { f.w[3]->busStop = &f.scene->createObject("Bench"); }, "WayPoint_3", "carries no BusStop"},
        Breakage{"NearTheMapEdge", [](auto& f) { f.w[1]->transform().setPosition({-0.4975f * 4490.f + 5.f, 0, 0}); }, "WayPoint_1", "pixels of the route map"},
        Breakage{"StopOutsideTheMap", [](auto& f) { f.w[2]->busStop->transform().setPosition({0, 0, 3000}); }, "Stop_2", "pixels of the route map"},
        Breakage{"EmptyLineSlot", [](auto& f) { f.lines->listOfBusLine[0].listOfWaypoints[3].reset(); }, "BusLines line 0", "slot 3 is empty"},
        Breakage{"UnlinkedSlots", [](auto& f) { f.w[4]->next.reset(); f.w[4]->left = f.w[6]; }, "BusLines line 0", "does not link to slot 4"},
        Breakage{"StaleMetrics", [](auto& f) { f.lines->listOfBusLine[0].busStopCount = 2; }, "BusLines line 0", "stored metrics"},
        Breakage{"NoTrafficSystem", [](auto& f) { f.traffic->setName("Traffic"); }, "TrafficSystem", "no object named"},
        Breakage{"NumberingGap", [](auto& f) { f.mission("SCHOOL_BUS", 0, "2,4,"); f.mission("SCHOOL_BUS", 2, "4,6,"); }, "SCHOOL_BUS/1.txt", "without gaps"},
        Breakage{"UnknownStation", [](auto& f) { f.mission("NBA_TEAM_BUS", 0, "2,44,"); }, "NBA_TEAM_BUS/0.txt", "line 3: station 44 names no waypoint"},
        Breakage{"StationWithoutStop", [](auto& f) { f.mission("NBA_TEAM_BUS", 0, "2,3,"); }, "NBA_TEAM_BUS/0.txt", "3 is a waypoint without a stop"},
        Breakage{"FirstStopCannotSpawn", [](auto& f) { f.scene->destroyNow(f.w[4]->busStop->transform().child(0).object()); f.mission("NFL_TEAM_BUS", 0, "4,6,"); }, "NFL_TEAM_BUS/0.txt", "has no \"BusSpawnPoint\""},
        Breakage{"StationsOutOfOrder", [](auto& f) { f.mission("NFL_TEAM_BUS", 0, "6,4,"); }, "NFL_TEAM_BUS/0.txt", "in order"},
        Breakage{"SameStopTwice", [](auto& f) { f.mission("NFL_TEAM_BUS", 0, "6,6,"); }, "NFL_TEAM_BUS/0.txt", "in order"},
        Breakage{"NoSuchLine", [](auto& f) { f.mission("NFL_TEAM_BUS", 0, "2,4,", 3); }, "NFL_TEAM_BUS/0.txt", "line 6: bus line 3 does not exist"},
        Breakage{"CountDisagrees", [](auto& f) { f.mission("NFL_TEAM_BUS", 0, "2,4,", 0, 5); }, "NFL_TEAM_BUS/0.txt", "disagree"},
        Breakage{"Unreadable", [](auto& f) { fs::create_directories(f.dir / "SCHOOL_BUS"); std::ofstream(f.dir / "SCHOOL_BUS" / "0.txt") << "StationsCount,2\n"; }, "SCHOOL_BUS/0.txt", "unreadable"},
        Breakage{"StationNotANumber", [](auto& f) { f.mission("NBA_TEAM_BUS", 0, "2,x4,"); }, "NBA_TEAM_BUS/0.txt", "line 3: station 'x4' is not a waypoint id"},
        Breakage{"StationBeyond32Bits", [](auto& f) { f.mission("NBA_TEAM_BUS", 0, "2,4294967298,"); }, "NBA_TEAM_BUS/0.txt", "line 3: station '4294967298'"},
        Breakage{"FirstFileMissing", [](auto& f) { f.mission("SCHOOL_BUS", 1, "2,4,"); }, "SCHOOL_BUS/0.txt", "without gaps"},
        Breakage{"NotABusFolder", [](auto& f) { f.mission("PACK", 0, "2,4,"); }, "Missions/PACK", "not the folder of a bus"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValidatorFixture, EveryGeneratedMissionPasses) {
  // Longer line: 20 waypoints, stops on every second one, a spawn point at each.
  for (int id = 9; id <= 20; ++id) {
    auto& o = scene->createObject(Waypoint::nameForId(id), &traffic->transform());
    // The division keeps the longer row compact: id 20 lies at x = 1500 instead of 6000.
    o.transform().setPosition({15.f * static_cast<float>(id * id) / 4.f, 0, 300});
    w[id] = &o.addComponent<Waypoint>();
    // Starts a chain of its own; waypoint 8 gets no link to 9, as the two rows are separate lines.
    if (id > 9) w[id - 1]->next = w[id];
    if (id % 2 == 0) {
      auto& s = scene->createObject("Stop_" + std::to_string(id));
      s.addComponent<BusStop>();
      s.transform().setPosition(o.transform().position());
      scene->createObject(BusStop::kSpawnPointName, &s.transform());
      w[id]->busStop = &s;
    }
  }
  BusLine second;
  second.listOfWaypoints.clear();
  for (int id = 9; id <= 20; ++id) second.listOfWaypoints.emplace_back(w[id]);
  computeBusLineMetrics(second);
  lines->listOfBusLine.push_back(second);

  MissionGenerator& gen = scene->createObject("Generator").addComponent<MissionGenerator>();
  gen.busLineController = lines;
  gen.outputRoot = (dir / "root").string();
  VehicleConfig& v = scene->createObject("SCHOOL_BUS").addComponent<VehicleConfig>();
  v.vehiclePrefabName = VehiclePrefabNames::SCHOOL_BUS;
  gen.listOfVehicleConfig.emplace_back(&v);
  ASSERT_TRUE(gen.GenerateAllMissions());
  // Asks for at least two missions first, so that the empty error list below speaks about
  // generated files and not about an empty folder.
  ASSERT_GE(v.indexMission, 2);
  EXPECT_EQ(joined(validateMissionFiles(*scene, (dir / "root" / "Assets" / "Resources" / "Missions").string())), "");
}

}  // namespace
