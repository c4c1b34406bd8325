/*
 * Writes a mission as six lines of comma-separated text, reads such text back, and loads a bus's
 * numbered files into one catalogue. The reader goes by line position and ignores the keys, so the
 * writer's line order is the format. Damage to the structure fails the whole file, while a bad
 * station id only marks that mission as unplayable.
 */
#include "missions/mission_file.hpp"

#include <charconv>
#include <climits>
#include <stdexcept>
#include <string_view>

#include "road/waypoint.hpp"

namespace {

// The comma is in the set because the writer ends its lists with one: "StationsList,12,15," must
// give three fields, not a fourth empty one.
constexpr std::string_view kTrimSet = "\n, \r";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

std::string_view trim(std::string_view s, std::string_view set) {
  const size_t b = s.find_first_not_of(set);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(set);
  return s.substr(b, e - b + 1);
}

// Keeps empty pieces, so the result has one piece more than there are separators. The pieces are
// views into `s` and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// An optionally signed decimal 32-bit integer with white space around it.
std::optional<int> parseInt32(std::string_view s) {
  s = trim(s, kWhiteSpace);
  // One sign at most: the number parser reads a '-' itself, so "+-7" must stop here.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  // Wider than the result, so that 3000000000 is parsed first and then refused by the range check
  // instead of wrapping.
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end pointer must reach the end of the text, which refuses "12x".
  if (ec != std::errc() || p != s.data() + s.size() || v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

int parseOrZero(std::string_view s) { return parseInt32(s).value_or(0); }

std::vector<std::string_view> fieldsOf(std::string_view line) { return split(trim(line, kTrimSet), ','); }

// The search resumes where the text was cut, so adjacent copies go too. `what` must not be empty:
// an empty match would repeat at the same place without end.
std::string removeAll(std::string s, const std::string& what) {
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p)) s.erase(p, what.size());
  return s;
}

std::string floatText(float f) {
  // Fixed notation gives the shortest digits that read back as the same float, without an
  // exponent: 1500.5 becomes "1500.5".
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  if (ec != std::errc()) {
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    p = r.ptr;
  }
  return std::string(buf, p);
}

}  // namespace

// Empty slots are dropped before counting, so the count and both lists agree: ids 12 and 15 give
// "StationsCount,2", "StationsList,12,15," and "StationsEnabled,1,1,". A name without an integer
// id throws before any text is built.
std::string formatMissionFile(const Mission& mission) {
  std::vector<int> ids;
  for (const std::string& name : mission.listOfWaypoints) {
    if (name.empty()) continue;
    std::optional<int> id = parseInt32(removeAll(name, Waypoint::kNamePrefix));
    if (!id) throw std::invalid_argument("'" + name + "' is not a waypoint name with an integer id");
    ids.push_back(*id);
  }
  std::string out;
  out += "StationsCount," + std::to_string(ids.size()) + "\n";
  out += "TotalDistance," + floatText(mission.totalDistance) + "\n";
  out += "StationsList,";
  for (int id : ids) out += std::to_string(id) + ",";
  out += "\nStationsEnabled,";
  for (size_t i = 0; i < ids.size(); ++i) out += "1,";
  out += "\nInvertedTrack,0,\n";
  out += "IndexBusLine," + std::to_string(mission.indexBusLine) + "\n";
  return out;
}

// On false, `error` says why and `out` may be partly filled. True does not yet mean playable: the
// caller must also look at `out.problem`. The second line, the distance, is not read.
bool parseMissionFile(const std::string& text, MissionConfig& out, std::string& error) {
  const std::vector<std::string_view> lines = split(trim(text, kTrimSet), '\n');
  if (lines.size() < 6) {
    error = "has " + std::to_string(lines.size()) + " lines, six are needed";
    return false;
  }
  auto l1 = fieldsOf(lines[0]);
  if (l1.size() < 2) {
    error = "line 1 has no value after its key";
    return false;
  }
  // Lenient, unlike the ids: an unreadable count becomes 0, and the station list below is read in
  // full whatever the count says.
  out.StationCount = parseOrZero(l1[1]);

  auto l3 = fieldsOf(lines[2]);
  out.StationList.clear();
  out.problem.clear();
  for (size_t k = 1; k < l3.size(); ++k) {
    std::optional<int> id = parseInt32(l3[k]);
    // Read as 0 it would quietly name waypoint 0: the mission is refused instead.
    if (!id && out.problem.empty())
      out.problem = "line 3: station '" + std::string(trim(l3[k], kWhiteSpace)) + "' is not a waypoint id (a 32-bit integer)";
    // The 0 only holds the place, so later stations keep their index.
    out.StationList.push_back(id.value_or(0));
  }

  auto l4 = fieldsOf(lines[3]);
  out.StationEnabled.clear();
  for (size_t k = 1; k < l4.size(); ++k) out.StationEnabled.push_back(l4[k] != "0");

  auto l5 = fieldsOf(lines[4]);
  if (l5.size() < 2) {
    error = "line 5 has no value after its key";
    return false;
  }
  out.IsInverted = l5[1] != "0";

  auto l6 = fieldsOf(lines[5]);
  std::optional<int> index = l6.size() < 2 ? std::nullopt : parseInt32(l6[1]);
  if (!index) {
    error = "line 6 does not hold a bus-line index";
    return false;
  }
  out.IndexBusLine = *index;
  return true;
}

std::string missionResourcePath(const std::string& busName, int n) {
  return "Missions/" + busName + "/" + std::to_string(n);
}

std::optional<std::vector<MissionConfig>> readMissionCatalogue(const std::string& busName,
                                                               const std::string& vehicleName,
                                                               LineDifficulty difficulty,
                                                               const MissionTextSource& source,
                                                               std::string* error) {
  if (trim(vehicleName, kWhiteSpace).empty()) return std::nullopt;
  // Difficulty 0 gives 10 slots, 1 gives 20 and 2 gives 30.
  const int slots = static_cast<int>(difficulty) * 10 + 10;
  std::vector<MissionConfig> records(slots > 0 ? slots : 0);
  size_t loaded = 0;
  std::vector<bool> found(records.size(), false);
  for (int i = 0; i < slots; ++i) {
    MissionConfig& m = records[i];
    // Set before the file is looked for, so a missing mission keeps its number.
    m.MissionNumber = i + 1;
    const std::string path = missionResourcePath(busName, i);
    std::optional<std::string> text = source(path);
    if (!text) continue;
    found[i] = true;
    std::string why;
    if (!parseMissionFile(*text, m, why)) {
      // One structurally broken file gives up the whole catalogue; a blank vehicle name also
      // returns nothing, but leaves `error` untouched.
      if (error) *error = path + ": " + why;
      return std::nullopt;
    }
    if (!m.problem.empty()) m.problem = path + ": " + m.problem;
    ++loaded;
  }
  // A gap leaves a bare record in its slot (and the last files out of the count).
  for (size_t i = 0; i < loaded; ++i)
    if (!found[i])
      records[i].problem = missionResourcePath(busName, static_cast<int>(i)) +
                           " is missing (mission files are numbered from 0 without gaps)";
  // With files 0, 1 and 3 present, `loaded` is 3: slot 2 stays and is marked missing, and the
  // record of file 3 is cut off.
  records.resize(loaded);
  return records;
}
