/*
 * Checks how VehicleConfig loads a bus's mission files, steps through them and keeps the selection
 * and unlock flags in the settings store. Each test writes small text files to a temporary data
 * directory, adds the component to a scene and runs one engine frame, which loads the missions;
 * files and fields therefore have to be in place before that frame. The engine is a process-wide
 * singleton, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/log.hpp"
#include "missions/vehicle_config.hpp"
#include "road/bus_line_controller.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;

namespace {

struct CatalogueFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  fs::path dataDir;
  engine::SettingsStore& store() { return engine::Engine::get().settings(); }

  void SetUp() override {
    auto& e = engine::Engine::get();
    e.reset();
    // The process id in both temporary names keeps test processes that run side by side from
    // sharing files.
    store().open((fs::temp_directory_path() / ("h4_settings_" + std::to_string(::getpid()) + ".json")).string());
    store().clear();
    dataDir = fs::temp_directory_path() / ("h4_data_" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    e.resources().setDataDir(dataDir.string());
    e.scenes().setActive(std::make_unique<engine::Scene>("garage"));
    scene = e.activeScene();
  }
  void TearDown() override {
    engine::Engine::get().reset();
    // The path is taken before the store is reopened, because afterwards it need not name this
    // test's file.
    fs::remove(store().path());
    store().open("");
    fs::remove_all(dataDir);
  }
  void writeMissions(const std::string& bus, int count) {
    fs::create_directories(dataDir / "Missions" / bus);
    // Mission n starts at station 100 + n, so a first station of 109 identifies mission 9. Each
    // temporary stream closes at the end of its statement, so the file is complete before a frame
    // reads it.
    for (int n = 0; n < count; ++n)
      std::ofstream(dataDir / "Missions" / bus / (std::to_string(n) + ".txt"))
          << "StationsCount,2\nTotalDistance,1\nStationsList," << 100 + n << "," << 200 + n
          << ",\nStationsEnabled,1,1,\nInvertedTrack,0,\nIndexBusLine,0\n";
  }
  VehicleConfig& bus(const std::string& name, LineDifficulty d = LineDifficulty::easy) {
    VehicleConfig& v = scene->createObject(name).addComponent<VehicleConfig>();
    v.vehicleName = "A bus";
    v.vehicleDifficulty = d;
    return v;
  }
  // A restart: the store is read again from its file, a new entry starts.
  VehicleConfig& restart(const std::string& name) {
    const std::string path = store().path();
    store().open(path);
    // The scene is replaced as well, so callers must go on with the returned reference and not
    // with one from before.
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("garage"));
    scene = engine::Engine::get().activeScene();
    VehicleConfig& v = bus(name);
    engine::Engine::get().frame(0.02);
    return v;
  }
  // Gives -1 for no mission; a mission that is present must have a station, as front() needs a
  // non-empty list.
  int firstStation(const std::optional<MissionConfig>& m) { return m ? m->StationList.front() : -1; }
};

TEST_F(CatalogueFixture, FirstRunSelectsAnUnlockedFirstMission) {
  writeMissions("SCHOOL_BUS", 10);
  VehicleConfig& v = bus("SCHOOL_BUS");
  engine::Engine::get().frame(0.02);
  EXPECT_TRUE(v.owned);
  ASSERT_EQ(v.missionCount(), 10);
  EXPECT_EQ(firstStation(v.GetActualMission()), 100);
  EXPECT_TRUE(v.CheckIfActualMissionIsUnlocked());
  EXPECT_EQ(store().getInt("MISSION_SCHOOL_BUS_0"), 1);
  v.GetNextMission();
  EXPECT_EQ(v.actual_mission_number, 1);
  EXPECT_FALSE(v.CheckIfActualMissionIsUnlocked()) << "browsing onto a locked mission is allowed";
  v.UnlockMission(1);
  EXPECT_TRUE(v.CheckIfActualMissionIsUnlocked());
}

TEST_F(CatalogueFixture, BrowsingStoresOnePastTheEndsAndReadersClamp) {
  writeMissions("SCHOOL_BUS", 10);
  VehicleConfig& v = bus("SCHOOL_BUS");
  engine::Engine::get().frame(0.02);

  EXPECT_EQ(firstStation(v.GetPreviousMission()), 100);
  EXPECT_EQ(store().getInt("MISSION_SCHOOL_BUS_actual_mission_number"), -1);
  EXPECT_EQ(v.actual_mission_number, 0);

  // Nine steps reach 9 only when they count from the clamped 0; from the stored -1 they would end
  // at 8.
  for (int i = 0; i < 9; ++i) v.GetNextMission();
  EXPECT_EQ(v.actual_mission_number, 9);
  EXPECT_EQ(firstStation(v.GetNextMission()), 109) << "no wrap-around";
  EXPECT_EQ(store().getInt("MISSION_SCHOOL_BUS_actual_mission_number"), 10);

  VehicleConfig& again = restart("SCHOOL_BUS");
  EXPECT_EQ(again.actual_mission_number, 10) << "taken as stored at start";
  EXPECT_EQ(firstStation(again.GetActualMission()), 109);
  EXPECT_EQ(again.actual_mission_number, 9);
  EXPECT_EQ(store().getInt("MISSION_SCHOOL_BUS_actual_mission_number"), 10) << "clamping does not write";

  // Only the store changes here, while the field still holds 9. Getting station 100 shows that
  // GetActualMission reads the stored number again and clamps -7 to 0.
  store().setInt("MISSION_SCHOOL_BUS_actual_mission_number", -7);
  EXPECT_EQ(firstStation(again.GetActualMission()), 100);
}

TEST_F(CatalogueFixture, CompletingTheLastMissionUnlocksNothingReal) {
  writeMissions("SCHOOL_BUS", 10);
  VehicleConfig& v = bus("SCHOOL_BUS");
  engine::Engine::get().frame(0.02);
  // Ten missions are numbered 0 to 9, so 10 is one past the end and counts as locked even with its
  // flag set.
  v.UnlockMission(10);
  v.actual_mission_number = 10;
  EXPECT_FALSE(v.CheckIfActualMissionIsUnlocked());
  // The field's 10 would clamp to 9 and give 109; 100 shows that the store decides.
  EXPECT_EQ(firstStation(v.GetActualMission()), 100);  // stored selection is 0
}

TEST_F(CatalogueFixture, BusWithoutCatalogueShowsNothingAndCannotDepart) {
  writeMissions("NBA_TEAM_BUS", 3);
  // One malformed file among three is enough to leave the bus without a catalogue.
  std::ofstream(dataDir / "Missions" / "NBA_TEAM_BUS" / "1.txt") << "StationsCount,2\n";
  VehicleConfig& broken = bus("NBA_TEAM_BUS");
  VehicleConfig& none = bus("NFL_TEAM_BUS");       // no files at all
  VehicleConfig& blank = bus("SCHOOL_MINI_BUS");
  blank.vehicleName = "  ";
  writeMissions("SCHOOL_MINI_BUS", 2);
  engine::Engine::get().frame(0.02);

  EXPECT_FALSE(broken.missions);
  EXPECT_FALSE(blank.missions);
  // A bus with no files has a catalogue that is empty, unlike the other two, which have none; the
  // assertion also guards the dereference below.
  ASSERT_TRUE(none.missions);
  EXPECT_TRUE(none.missions->empty());
  for (VehicleConfig* v : {&broken, &none, &blank}) {
    EXPECT_FALSE(v->GetActualMission());
    EXPECT_FALSE(v->GetNextMission());
    EXPECT_FALSE(v->GetPreviousMission());
    EXPECT_FALSE(v->CheckIfActualMissionIsUnlocked());
    EXPECT_TRUE(v->owned);
  }
}

TEST_F(CatalogueFixture, StartActualMissionRecordsTheShownMission) {
  writeMissions("TRAVEL_RED_BUS", 20);
  VehicleConfig& v = bus("TRAVEL_RED_BUS", LineDifficulty::medium);
  engine::Engine::get().frame(0.02);
  EXPECT_EQ(v.missionCount(), 20);
  v.GetNextMission();
  v.GetNextMission();
  v.StartActualMission();
  // A second store opened on the same file sees only what has reached the disk, not values held in
  // memory.
  engine::SettingsStore reread;
  reread.open(store().path());
  EXPECT_EQ(reread.getString("ACTUAL_TRAIN_NAME"), "TRAVEL_RED_BUS");
  EXPECT_EQ(reread.getInt("ACTUAL_MISSION_NUMBER", -1), 2);
  EXPECT_EQ(reread.getInt("MISSION_TRAVEL_RED_BUS_actual_mission_number"), 2) << "saved at once";
}

}  // namespace

TEST_F(CatalogueFixture, MissionsNamingWhatTheCityLacksAreRefusedAndTheOthersPlay) {
  // A city with waypoints 100 and 200 and one bus line.
  auto& traffic = scene->createObject("TrafficSystem");
  // Stations are looked up among the scene's waypoints. The tests above have none in their scene,
  // and there any station number is playable.
  for (int id : {100, 200}) scene->createObject(Waypoint::nameForId(id), &traffic.transform()).addComponent<Waypoint>();
  scene->createObject("BusLines").addComponent<BusLineController>();
  const fs::path dir = dataDir / "Missions" / "SCHOOL_BUS";
  fs::create_directories(dir);
  auto file = [&](int n, const std::string& stations, int line) {
    std::ofstream(dir / (std::to_string(n) + ".txt")) << "StationsCount,2\nTotalDistance,1\nStationsList," << stations
                                                       << "\nStationsEnabled,1,1,\nInvertedTrack,0,\nIndexBusLine,"
                                                       << line << "\n";
  };
  file(0, "100,200,", 0);
  file(1, "100,300,", 0);          // no waypoint 300
  file(2, "100,200,", 4);          // no line 4
  file(3, "100,2x00,", 0);         // not a number
  // This is 2^32 + 200, so a parser that wrapped to 32 bits would read 200 and wrongly find a
  // waypoint.
  file(4, "100,4294967496,", 0);   // beyond 32 bits
  file(5, "100,200,", 0);
  const size_t errorsBefore = engine::errorCount();
  VehicleConfig& v = bus("SCHOOL_BUS");
  engine::Engine::get().frame(0.02);
  ASSERT_EQ(v.missionCount(), 6);
  // A null entry means the mission must be accepted; the others are fragments the problem text
  // must contain.
  const char* refused[] = {nullptr, "SCHOOL_BUS/1: line 3: station 300", "SCHOOL_BUS/2: line 6: bus line 4",
                           "SCHOOL_BUS/3: line 3: station '2x00'", "SCHOOL_BUS/4: line 3: station '4294967496'", nullptr};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Unlocked first, so that a false answer below can only come from the refusal.
    v.UnlockMission(i);
    v.actual_mission_number = i;
    const std::string problem = (*v.missions)[i].problem;
    if (refused[i]) {
      EXPECT_NE(problem.find(refused[i]), std::string::npos) << problem;
      EXPECT_FALSE(v.CheckIfActualMissionIsUnlocked());
    } else {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(v.CheckIfActualMissionIsUnlocked());
    }
  }
  // Counted after the loop, so it also shows that asking about a refused mission logs nothing
  // more.
  EXPECT_EQ(engine::errorCount() - errorsBefore, 4u) << "one log line per refused mission";
}

TEST_F(CatalogueFixture, AMissingFirstFileRefusesItsSlotInsteadOfShiftingSilently) {
  writeMissions("SCHOOL_BUS", 4);
  fs::remove(dataDir / "Missions" / "SCHOOL_BUS" / "0.txt");
  VehicleConfig& v = bus("SCHOOL_BUS");
  engine::Engine::get().frame(0.02);
  ASSERT_EQ(v.missionCount(), 3);
  // Number 0 keeps its slot although its file is gone, so slot 1 still holds file 1, with first
  // station 101.
  EXPECT_NE((*v.missions)[0].problem.find("Missions/SCHOOL_BUS/0 is missing"), std::string::npos);
  EXPECT_FALSE(v.CheckIfActualMissionIsUnlocked());
  EXPECT_EQ((*v.missions)[1].problem, "");
  EXPECT_EQ((*v.missions)[1].StationList.front(), 101);
}
