/*
 * Checks a built city scene, and the mission files that refer to it, and returns every broken rule
 * as a path with a message. validateCity goes over the waypoints, their bus stops and the bus
 * lines; validateMissionFiles reads the bus folders on disk and matches each file's stations and
 * line against the same scene. Both find waypoints under "TrafficSystem" and take the id from the
 * object's name. The mission check passes over badly named or repeated waypoints without a word,
 * because validateCity is what reports them. Neither changes the scene or keeps state between
 * calls.
 */
#include "content/validator.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "missions/mission_file.hpp"
#include "missions/vehicle_prefab_names.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;

namespace {

// A canonical decimal (no sign, no leading zeros) after `prefix`.
std::optional<int> numberAfter(const std::string& s, const std::string& prefix) {
  // An empty prefix matches everything, which is how mission file names are read.
  if (s.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string digits = s.substr(prefix.size());
  int v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Turning the value back into text rejects other spellings of a number: "WayPoint_12" gives 12,
  // while "WayPoint_012" and "WayPoint_-0" give nothing. Missing digits, trailing characters and
  // values too large for an int fail in the first two tests.
  if (ec != std::errc() || p != digits.data() + digits.size() || v < 0 || std::to_string(v) != digits)
    return std::nullopt;
  return v;
}

// A root object wins over a nested one of the same name. Both validators go through here, so they
// judge the same object.
engine::SceneObject* trafficSystem(const engine::Scene& scene) {
  for (engine::SceneObject* root : scene.rootObjects())
    if (root->name() == "TrafficSystem") return root;
  return scene.findObject("TrafficSystem", true);
}

// Waypoints of "TrafficSystem" by id.
std::unordered_map<int, Waypoint*> waypointsById(engine::SceneObject* traffic) {
  // Stays empty when there is no "TrafficSystem", so every station of a mission is then reported
  // as unknown.
  std::unordered_map<int, Waypoint*> out;
  if (!traffic) return out;
  // For a repeated id emplace keeps the first waypoint, the same one validateCity treats as the
  // owner of the id.
  for (engine::Transform* c : traffic->transform().children())
    if (Waypoint* w = c->object().component<Waypoint>())
      if (auto id = numberAfter(c->object().name(), Waypoint::kNamePrefix)) out.emplace(*id, w);
  return out;
}

// Works in one direction only: b must be reachable from a, not a from b. Callers rule out a null b
// first, since it would match an unset link.
bool linked(const Waypoint& a, const Waypoint* b) { return a.next == b || a.left == b || a.right == b; }

void checkInsideMap(const engine::SceneObject& o, std::vector<ContentError>& errors) {
  const engine::Vec2 px = routeMapPixel(o.transform().position());
  // The fraction is cut off before the upper limit is tested, so a point anywhere inside pixel
  // `hi` still passes.
  const int x = static_cast<int>(px.x), y = static_cast<int>(px.y);
  const int lo = kRouteMapMargin, hi = kRouteMapSize - kRouteMapMargin;
  if (!(px.x >= lo && px.y >= lo && x <= hi && y <= hi))
    errors.push_back({o.path(), "lies within " + std::to_string(kRouteMapMargin) +
                                    " pixels of the route map's edges or outside it (map pixel " +
                                    std::to_string(x) + ", " + std::to_string(y) + ")"});
}

// A file that cannot be opened gives an empty string, and it is left to parseMissionFile to judge
// that.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// Scales world x and z to a map 1024 pixels wide, where 4490 units of x or 4500 of z span the
// whole map. The world origin falls at about pixel (509.4, 483.6).
engine::Vec2 routeMapPixel(const engine::Vec3& world) {
  return {(world.x / 4490.f + 0.4975f) * 1024.f, (world.z / 4500.f + 0.47225f) * 1024.f};
}

std::vector<ContentError> validateCity(const engine::Scene& scene) {
  std::vector<ContentError> errors;
  engine::SceneObject* traffic = trafficSystem(scene);
  if (!traffic) {
    errors.push_back({"TrafficSystem", "the scene has no object named \"TrafficSystem\""});
    // Everything below uses `traffic` without a further test, so there is no going on without it.
    return errors;
  }
  // Remembers the path of the first waypoint with each id, so that a repeat can name the one it
  // collides with.
  std::map<int, std::string> ids;
  for (engine::Transform* c : traffic->transform().children()) {
    engine::SceneObject& o = c->object();
    Waypoint* w = o.component<Waypoint>();
    if (!w) {
      errors.push_back({o.path(), "a child of \"TrafficSystem\" without a Waypoint"});
      continue;
    }
    auto id = numberAfter(o.name(), Waypoint::kNamePrefix);
    if (!id) {
      errors.push_back({o.path(), "a waypoint's name must be \"WayPoint_\" followed by its id"});
    } else if (auto [it, fresh] = ids.emplace(*id, o.path()); !fresh) {
      errors.push_back({o.path(), "waypoint id " + std::to_string(*id) + " is also used by " + it->second});
    }
    // Also done for a waypoint whose name was rejected, so one pass shows both faults.
    checkInsideMap(o, errors);
    // A stop is optional, but one that is set must carry a BusStop and lie inside the map as well.
    if (engine::SceneObject* stop = w->busStop.get()) {
      if (!stop->component<BusStop>())
        errors.push_back({o.path(), "busStop names " + stop->path() + ", which carries no BusStop"});
      else
        checkInsideMap(*stop, errors);
    }
  }

  auto controllers = scene.findComponents<BusLineController>(true);
  // With none or several it would be unclear whose lines to check, and front() below needs at
  // least one.
  if (controllers.size() != 1) {
    errors.push_back({"BusLineController", "the scene needs exactly one, it has " + std::to_string(controllers.size())});
    return errors;
  }
  const BusLineController& lines = *controllers.front();
  const std::string where = lines.object().path();
  for (size_t i = 0; i < lines.listOfBusLine.size(); ++i) {
    const BusLine& line = lines.listOfBusLine[i];
    const std::string name = where + " line " + std::to_string(i);
    const auto& list = line.listOfWaypoints;
    // Turns false at the first empty slot and keeps the metrics from being computed over a list
    // with gaps.
    bool complete = true;
    for (size_t j = 0; j < list.size(); ++j) {
      Waypoint* w = list[j].get();
      if (!w) {
        errors.push_back({name, "slot " + std::to_string(j) + " is empty"});
        complete = false;
        continue;
      }
      // Compares the parent's address, so the waypoint must be a direct child of this very
      // "TrafficSystem"; one nested deeper is reported.
      if (w->object().transform().parent() != &traffic->transform())
        errors.push_back({name, "slot " + std::to_string(j) + " holds " + w->object().path() +
                                    ", which is not a waypoint of \"TrafficSystem\""});
      // The last slot has no successor to link to. An empty next slot is skipped here and reported
      // on its own turn.
      if (j + 1 < list.size() && list[j + 1] && !linked(*w, list[j + 1].get()))
        errors.push_back({name, "slot " + std::to_string(j) + " (" + w->object().name() + ") does not link to slot " +
                                    std::to_string(j + 1) + " (" + list[j + 1]->object().name() + ")"});
    }
    if (complete && line.drawLine) {
      // Computed on a copy, because the function writes its results into the line and the scene
      // must stay as it is.
      BusLine fresh = line;
      computeBusLineMetrics(fresh);
      if (fresh.busStopCount != line.busStopCount ||
          std::fabs(fresh.lineLengthKM - line.lineLengthKM) > 1e-4f * std::max(1.f, fresh.lineLengthKM))
        errors.push_back({name, "stored metrics (" + std::to_string(line.busStopCount) + " stops, " +
                                    std::to_string(line.lineLengthKM) + " km) differ from the line (" +
                                    std::to_string(fresh.busStopCount) + " stops, " +
                                    std::to_string(fresh.lineLengthKM) + " km)"});
    }
  }
  return errors;
}

std::vector<ContentError> validateMissionFiles(const engine::Scene& scene, const std::string& missionsDir) {
  std::vector<ContentError> errors;
  std::error_code ec;
  if (!fs::is_directory(missionsDir, ec)) return errors;  // no missions yet
  const auto waypoints = waypointsById(trafficSystem(scene));
  auto controllers = scene.findComponents<BusLineController>(true);
  // Null unless there is exactly one controller; each mission that gets as far as its bus line is
  // then reported as naming one that does not exist.
  const BusLineController* lines = controllers.size() == 1 ? controllers.front() : nullptr;

  for (const auto& busDir : fs::directory_iterator(missionsDir, ec)) {
    const std::string bus = busDir.path().filename().string();
    const std::string busPath = "Missions/" + bus;
    if (!busDir.is_directory()) {
      errors.push_back({busPath, "only bus folders belong here"});
      continue;
    }
    auto which = vehiclePrefabFromName(bus);
    // PACK is a name the lookup knows but not a bus, so it needs its own test.
    if (!which || *which == VehiclePrefabNames::PACK) {
      errors.push_back({busPath, "is not the folder of a bus"});
      continue;
    }
    std::set<int> numbers;
    for (const auto& f : fs::directory_iterator(busDir.path(), ec)) {
      const std::string file = f.path().filename().string();
      // The name must be a plain number with the exact extension: "0.txt" passes, "00.txt" and
      // "0.TXT" do not.
      auto n = f.path().extension() == ".txt" ? numberAfter(f.path().stem().string(), "") : std::nullopt;
      if (!n) {
        errors.push_back({busPath + "/" + file, "mission files are named <number>.txt"});
        continue;
      }
      // Recorded before the file is read, so a broken mission is not reported a second time as
      // missing from the numbering.
      numbers.insert(*n);
      const std::string fileName = busPath + "/" + file;
      MissionConfig m;
      std::string why;
      if (!parseMissionFile(readFile(f.path()), m, why)) {
        errors.push_back({fileName, "unreadable: " + why});
        continue;
      }
      if (!m.problem.empty()) {
        errors.push_back({fileName, m.problem});
        continue;
      }
      if (m.StationList.empty()) {
        errors.push_back({fileName, "line 3: has no stations"});
        continue;
      }
      // No early exit here: the stations can still be looked up one by one when the counts
      // disagree.
      if (m.StationCount != static_cast<int>(m.StationList.size()) || m.StationEnabled.size() != m.StationList.size())
        errors.push_back({fileName, "lines 1, 3 and 4: station count, list and enabled flags disagree"});
      std::vector<Waypoint*> stations;
      for (int id : m.StationList) {
        auto it = waypoints.find(id);
        if (it == waypoints.end()) {
          errors.push_back({fileName, "line 3: station " + std::to_string(id) + " names no waypoint of \"TrafficSystem\""});
          continue;
        }
        if (!it->second->busStop || !it->second->busStop->component<BusStop>()) {
          errors.push_back({fileName, "line 3: station " + std::to_string(id) + " is a waypoint without a stop"});
          continue;
        }
        stations.push_back(it->second);
      }
      // A dropped station was already reported, and testing the order without it would mislead.
      // Equal sizes also mean `stations` is not empty, which front() and back() below need.
      if (stations.size() != m.StationList.size()) continue;
      // Only the first station of a mission has to offer a spawn point.
      if (!stations.front()->busStop->transform().findChild(BusStop::kSpawnPointName))
        errors.push_back({fileName, "line 3: first station " + std::to_string(m.StationList.front()) + " has no \"" +
                                        BusStop::kSpawnPointName + "\""});
      if (!lines || m.IndexBusLine < 0 || m.IndexBusLine >= static_cast<int>(lines->listOfBusLine.size())) {
        errors.push_back({fileName, "line 6: bus line " + std::to_string(m.IndexBusLine) + " does not exist"});
        continue;
      }
      // The departure route: the line from the first station's first occurrence
      // to the last station's first occurrence after it; stations in order on it.
      const auto& list = lines->listOfBusLine[m.IndexBusLine].listOfWaypoints;
      size_t begin = 0;
      while (begin < list.size() && list[begin].get() != stations.front()) ++begin;
      // The search starts at `begin`, so a last station that appears only before the first is not
      // found. If the first station is missing too, both indices end at the list's size.
      size_t end = begin;
      while (end < list.size() && list[end].get() != stations.back()) ++end;
      size_t next = 0;
      // Walks the route once and moves on to the next station at each match. On a line A, x, B, y,
      // C the stations A, B, C reach 3 and pass. For A, C, B the route ends at B, only A is
      // matched, and 1 of 3 is reported.
      for (size_t at = begin; at < list.size() && at <= end && next < stations.size(); ++at)
        if (list[at].get() == stations[next]) ++next;
      if (end == list.size()) next = 0;  // the final stop is not on the line after the first
      if (next != stations.size())
        errors.push_back({fileName, "line 3: stations do not lie in order on bus line " + std::to_string(m.IndexBusLine)});
    }
    int expected = 0;
    // The set is sorted, so the first number that differs from the count is the first gap: 0, 1, 3
    // reports "2.txt" and stops there. A folder without numbered files gives no finding.
    for (int n : numbers) {
      if (n != expected) {
        errors.push_back({busPath + "/" + std::to_string(expected) + ".txt",
                          "missing: mission files must be numbered from 0 without gaps"});
        break;
      }
      ++expected;
    }
  }
  return errors;
}
