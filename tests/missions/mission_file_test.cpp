/*
 * Checks the mission text format in both directions and the catalogue assembled from numbered
 * files. file() builds six-line texts that go through parseMissionFile, either to compare the
 * fields or, once damaged, to see them refused with a message. Written text is compared literally
 * and then parsed again. The catalogue tests serve their texts from a map in memory, so nothing
 * here touches the disk.
 */
#include <gtest/gtest.h>

#include <map>

#include "missions/mission_file.hpp"

namespace {

// StationsCount stays 3 and IndexBusLine 4 whatever list is passed. The count is therefore not
// matched against the list by the reader: put() below lists two stations and its files still load.
std::string file(const std::string& list, const std::string& enabled = "StationsEnabled,1,1,1,",
                 const std::string& inverted = "InvertedTrack,0,", const std::string& eol = "\n") {
  return "StationsCount,3" + eol + "TotalDistance,123.5" + eol + list + eol + enabled + eol + inverted + eol +
         "IndexBusLine,4" + eol;
}

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<int> stations;
  std::vector<bool> enabled;
  bool inverted;
};

class MissionFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MissionFileRead, ReadsFieldsByPosition) {
  const ReadCase& c = GetParam();
  MissionConfig m;
  std::string error;
  ASSERT_TRUE(parseMissionFile(c.text, m, error)) << error;
  EXPECT_EQ(m.StationCount, 3);
  EXPECT_EQ(m.StationList, c.stations);
  EXPECT_EQ(m.StationEnabled, c.enabled);
  EXPECT_EQ(m.IsInverted, c.inverted);
  EXPECT_EQ(m.IndexBusLine, 4);
  // The text says 123.5, yet the field keeps its 0; the distance line is not read into the config.
  EXPECT_EQ(m.TotalDistance, 0) << "never filled";
}

const std::vector<bool> kAll{true, true, true};
// The flags behave like a comparison with the exact text "0": " 0" with a space counts as set,
// both for a station and for the inverted track. An id that is no number keeps its place as 0, so
// later stations do not shift. One sign is accepted (+12 is 12, -3 is -3), two are not (+-7 gives
// 0). In the last row the distance splits into two fields without harm, and the final line has no
// line end.
INSTANTIATE_TEST_SUITE_P(
    Files, MissionFileRead,
    ::testing::Values(
        ReadCase{"AsWritten", file("StationsList,12,15,19,"), {12, 15, 19}, kAll, false},
        ReadCase{"CarriageReturnLineFeeds", file("StationsList,12,15,19,", "StationsEnabled,1,1,1,", "InvertedTrack,0,", "\r\n"), {12, 15, 19}, kAll, false},
        ReadCase{"NoTrailingComma", file("StationsList,12,15,19"), {12, 15, 19}, kAll, false},
        ReadCase{"ZeroDisables", file("StationsList,12,15,19,", "StationsEnabled,1,0,1,"), {12, 15, 19}, {true, false, true}, false},
        ReadCase{"SpacedZeroEnables", file("StationsList,12,15,19,", "StationsEnabled,1, 0,1,"), {12, 15, 19}, kAll, false},
        ReadCase{"Inverted", file("StationsList,12,15,19,", "StationsEnabled,1,1,1,", "InvertedTrack,1,"), {12, 15, 19}, kAll, true},
        ReadCase{"SpacedZeroInverts", file("StationsList,12,15,19,", "StationsEnabled,1,1,1,", "InvertedTrack, 0,"), {12, 15, 19}, kAll, true},
        ReadCase{"BadIdsReadAsZero", file("StationsList,12,x,19,"), {12, 0, 19}, kAll, false},
        ReadCase{"OneSignOnly", file("StationsList,+12,+-7,-3,"), {12, 0, -3}, kAll, false},
        ReadCase{"DistanceWithDecimalComma", "StationsCount,3\nTotalDistance,1,5\nStationsList,1,2,3,\nStationsEnabled,1,1,1,\nInvertedTrack,0,\nIndexBusLine,4", {1, 2, 3}, kAll, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MissionFileRead, MalformedFilesFail) {
  const std::string good = file("StationsList,1,2,");
  struct Bad {
    std::string text;
    const char* why;
  };
  for (const Bad& b : {Bad{"StationsCount,1\nTotalDistance,1\nStationsList,1,\nStationsEnabled,1,\nInvertedTrack,0,", "five lines"},
                       Bad{"StationsCount\n" + good.substr(good.find('\n') + 1), "line 1 without a value"},
                       Bad{file("StationsList,1,2,", "StationsEnabled,1,1,", "InvertedTrack"), "line 5 without a value"},
                       Bad{file("StationsList,1,2,").replace(good.rfind("4"), 1, "four"), "line 6 not an integer"},
                       Bad{file("StationsList,1,2,").replace(good.rfind("4"), 1, "+-5"), "line 6 with two signs"},
                       Bad{"", "empty"}}) {
    // Fresh for each text, so a message left by an earlier case cannot satisfy the check below.
    MissionConfig m;
    std::string error;
    EXPECT_FALSE(parseMissionFile(b.text, m, error)) << b.why;
    EXPECT_FALSE(error.empty()) << b.why;
  }
}

TEST(MissionFileWrite, SixLinesSkippingEmptySlotsAndReadsBack) {
  Mission mission;
  mission.indexBusLine = 4;
  // Empty slots are skipped and not counted: five slots give StationsCount 3 and three enabled
  // flags.
  mission.listOfWaypoints = {"WayPoint_12", "WayPoint_15", "WayPoint_19", "", ""};
  // Exactly representable in binary, so the expected text needs no rounding.
  mission.totalDistance = 412.25f;
  const std::string text = formatMissionFile(mission);
  EXPECT_EQ(text,
            "StationsCount,3\nTotalDistance,412.25\nStationsList,12,15,19,\nStationsEnabled,1,1,1,\n"
            "InvertedTrack,0,\nIndexBusLine,4\n");
  MissionConfig m;
  std::string error;
  ASSERT_TRUE(parseMissionFile(text, m, error));
  EXPECT_EQ(m.StationList, (std::vector<int>{12, 15, 19}));
  EXPECT_EQ(m.StationCount, 3);

  // No prefix, two signs, no digits: one such name makes the whole mission throw, although the
  // slot before it is good.
  for (const char* bad : {"Stop_A", "WayPoint_+-4", "WayPoint_"}) {
    mission.listOfWaypoints = {"WayPoint_12", bad};
    EXPECT_THROW(formatMissionFile(mission), std::invalid_argument) << bad;
  }
}

struct Catalogue : ::testing::Test {
  std::map<std::string, std::string> files;
  // The returned function reads `files` at call time, so a later put() is seen. It holds `this`
  // and must not outlive the fixture.
  MissionTextSource source() {
    return [this](const std::string& p) -> std::optional<std::string> {
      auto it = files.find(p);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
  void put(int n, int firstStation = 1) {
    files[missionResourcePath("BUS", n)] =
        file("StationsList," + std::to_string(firstStation) + "," + std::to_string(firstStation + 1) + ",");
  }
};

TEST_F(Catalogue, SlotCountFollowsDifficulty) {
  for (int n = 0; n < 25; ++n) put(n, 100 + n);
  // Easy and medium stop at 10 and 20 although more files exist; hard takes all 25. Files count
  // from 0 and MissionNumber from 1, so file 0 with station 100 is mission 1.
  for (auto [d, count] : {std::pair{LineDifficulty::easy, 10}, {LineDifficulty::medium, 20}, {LineDifficulty::hard, 25}}) {
    auto c = readMissionCatalogue("BUS", "Bus", d, source());
    ASSERT_TRUE(c);
    ASSERT_EQ(static_cast<int>(c->size()), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ((*c)[i].MissionNumber, i + 1);
      EXPECT_EQ((*c)[i].StationList.front(), 100 + i);
    }
  }
}

TEST_F(Catalogue, NumberingGapLeavesABareSlotAndLosesTheLastFile) {
  put(0, 10);
  put(1, 20);
  put(3, 40);
  auto c = readMissionCatalogue("BUS", "Bus", LineDifficulty::easy, source());
  ASSERT_TRUE(c);
  // Three files exist, so there are three slots, filled from numbers 0 to 2. Number 2 is missing
  // and leaves its slot bare, and file 3 with station 40 is not reached.
  ASSERT_EQ(c->size(), 3u);
  EXPECT_EQ((*c)[1].StationList.front(), 20);
  EXPECT_TRUE((*c)[2].StationList.empty());
  EXPECT_EQ((*c)[2].MissionNumber, 3);
}

TEST_F(Catalogue, MalformedFileOrBlankNameLeavesNoCatalogue) {
  put(0);
  put(1);
  put(2);
  files[missionResourcePath("BUS", 1)] = "StationsCount,2\n";
  std::string error;
  EXPECT_FALSE(readMissionCatalogue("BUS", "Bus", LineDifficulty::easy, source(), &error));
  EXPECT_NE(error.find("Missions/BUS/1"), std::string::npos) << error;
  // Repairs the file first, so that the next refusal is due to the blank name alone.
  put(1);
  EXPECT_FALSE(readMissionCatalogue("BUS", " \t", LineDifficulty::easy, source()));
  EXPECT_TRUE(readMissionCatalogue("BUS", "Bus", LineDifficulty::easy, source()));
}

// The number of stations decides first, then the distance. The ids play no part: {1, 2} and {4, 5}
// with equal distances compare as 0. Both directions are checked because a sort needs opposite
// answers for swapped operands.
TEST(MissionConfigOrder, IsConsistent) {
  MissionConfig a, b;
  a.StationList = {1, 2};
  b.StationList = {1, 2, 3};
  EXPECT_EQ(a.CompareTo(b), -1);
  EXPECT_EQ(b.CompareTo(a), 1);
  b.StationList = {4, 5};
  a.TotalDistance = 3;
  b.TotalDistance = 7;
  EXPECT_EQ(a.CompareTo(b), -1);
  EXPECT_EQ(b.CompareTo(a), 1);
  b.TotalDistance = 3;
  EXPECT_EQ(a.CompareTo(b), 0);
}

}  // namespace
