/*
 * Draws random missions for the listed buses from the city's lines and writes them as numbered
 * text files. drawMissions picks lines of the bus's type, fills slots with stop names, measures
 * the route and inserts it in order; SaveMissions then writes the list. The cursor
 * currentIndexBusLine carries over from bus to bus, so their order affects the outcome. Failures
 * are added to errors_, and the first one ends the run.
 */
#include "missions/mission_generator.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "missions/mission_file.hpp"
#include "missions/vehicle_config.hpp"
#include "road/bus_line_controller.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;

bool MissionGenerator::GenerateAllMissions() {
  errors_.clear();
  for (const auto& ref : listOfVehicleConfig) {
    VehicleConfig* bus = ref.get();
    if (!bus) {
      errors_.push_back("MissionGenerator: an empty slot in listOfVehicleConfig");
      return false;
    }
    // SaveMissions numbers files from this counter, so it must start at 0 and ends as the number
    // of files written: 14 files are 0 to 13, and the removal below starts at 14.
    bus->indexMission = 0;
    if (!GenerateMission(*bus)) return false;  // a failed bus ends the run
    // Files of an earlier, longer run would be read as further missions.
    removeFilesFrom(bus->vehiclePrefabName, bus->indexMission);
  }
  return true;
}

bool MissionGenerator::GenerateMission(VehicleConfig& bus) {
  std::vector<Mission> list;
  try {
    list = drawMissions(bus);
  } catch (const std::exception& e) {
    errors_.push_back(vehiclePrefabName(bus.vehiclePrefabName) + ": " + e.what());
    return false;
  }
  return SaveMissions(bus, list);
}

std::vector<Mission> MissionGenerator::drawMissions(VehicleConfig& bus) {
  // Object pointers cached by an earlier pass may be stale. The fixed seed restarts the random
  // sequence for the bus, so the same scene and starting cursor give the same missions.
  names_.clear();
  engine::Random& random = engine::Random::shared();
  random.seed(10);
  std::vector<Mission> list;
  BusLineController* controller = busLineController.get();
  if (!controller) throw std::runtime_error("MissionGenerator: busLineController is not set");
  const auto& lines = controller->listOfBusLine;
  const int count = static_cast<int>(lines.size());
  for (int repeat = 0; repeat < count; ++repeat) {
    // Past the end the cursor returns to 0, not to the remainder: with 5 lines, 4 + 2 gives 0, not
    // 1.
    if (currentIndexBusLine >= count || currentIndexBusLine < 0) currentIndexBusLine = 0;
    const BusLine& line = lines[currentIndexBusLine];
    int c = line.busStopCount;
    // A line with 12 stops counts as 7, which bounds both the attempts and the random limits.
    if (c > 6) c = 7;
    if (line.lineType == bus.lineType && c >= 1) {
      for (int attempt = 0; attempt < c; ++attempt) {
        const int first = random.range(1, c);
        const int slots = random.range(2, c);
        Mission mission;
        mission.prefabName = bus.vehiclePrefabName;
        mission.indexBusLine = currentIndexBusLine;
        mission.listOfWaypoints.assign(slots, std::string());
        FillWaypoint(line, first, mission.listOfWaypoints);
        mission.totalDistance = GetTotalDistance(mission.listOfWaypoints);
        if (mission.totalDistance != 0.f) InsertMission(list, std::move(mission));
      }
    }
    currentIndexBusLine += random.range(1, 3);
  }
  return list;
}

// Makes one pass over the line, with `firstStopPoint` as the next stop ordinal wanted. Slots
// beyond the last stop stay empty: with 5 stops, first 3 and 4 slots, stops 3 and 4 are taken and
// two slots stay blank.
void MissionGenerator::FillWaypoint(const BusLine& busLine, int firstStopPoint,
                                    std::vector<std::string>& listOfWaypoints) {
  size_t i = 0;
  int ordinal = 0;
  for (const auto& ref : busLine.listOfWaypoints) {
    Waypoint* w = ref.get();
    if (!w || !w->busStop) continue;
    if (ordinal == firstStopPoint && i < listOfWaypoints.size()) {
      listOfWaypoints[i++] = w->object().name();
      if (++firstStopPoint == busLine.busStopCount) firstStopPoint = 0;
    }
    if (++ordinal == busLine.busStopCount) ordinal = 0;
  }
}

engine::SceneObject* MissionGenerator::objectNamed(const std::string& name) {
  if (names_.empty())
    for (const auto& o : scene().objects())
      if (!o->destroyed() && o->activeInHierarchy()) names_.emplace(o->name(), o.get());  // first one wins
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

// Sums straight lines between neighbouring filled slots, so fewer than two stops give 0 and
// drawMissions discards the mission. A name without an active object throws, which fails the bus.
float MissionGenerator::GetTotalDistance(const std::vector<std::string>& names) {
  float total = 0.f;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (names[i].empty() || names[i + 1].empty()) continue;
    engine::SceneObject* a = objectNamed(names[i]);
    engine::SceneObject* b = objectNamed(names[i + 1]);
    if (!a || !b) throw std::runtime_error("no object named '" + (a ? names[i + 1] : names[i]) + "'");
    total += glm::distance(a->transform().position(), b->transform().position());
  }
  return total;
}

// Equal distance counts as the same mission, whatever the stops. A new one goes before those with
// as many slots, blank ones included: among sizes 2, 3, 3, 5 a 3 lands at index 1.
void MissionGenerator::InsertMission(std::vector<Mission>& list, Mission mission) {
  for (const Mission& m : list)
    if (m.totalDistance == mission.totalDistance) return;
  auto at = list.begin();
  while (at != list.end() && at->listOfWaypoints.size() < mission.listOfWaypoints.size()) ++at;
  list.insert(at, std::move(mission));
}

std::string MissionGenerator::missionDirectory(VehiclePrefabNames bus) const {
  return (fs::path(outputRoot) / "Assets" / "Resources" / "Missions" / vehiclePrefabName(bus)).string();
}

bool MissionGenerator::SaveMissions(VehicleConfig& bus, const std::vector<Mission>& list) {
  const std::string busName = vehiclePrefabName(bus.vehiclePrefabName);
  if (busName.empty()) {
    errors_.push_back("vehiclePrefabName " + std::to_string(static_cast<int>(bus.vehiclePrefabName)) +
                      " names no bus");
    return false;
  }
  const fs::path dir = missionDirectory(bus.vehiclePrefabName);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    errors_.push_back(busName + ": cannot create " + dir.string() + ": " + ec.message());
    return false;
  }
  for (const Mission& m : list) {
    const fs::path file = dir / (std::to_string(bus.indexMission) + ".txt");
    std::string text;
    try {
      text = formatMissionFile(m);
    } catch (const std::exception& e) {
      errors_.push_back(busName + ": " + file.string() + ": " + e.what());
      return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Tested after close, because buffered data may fail only when it is flushed.
    if (!out) {
      errors_.push_back(busName + ": cannot write " + file.string());
      return false;
    }
    bus.indexMission += 1;
  }
  return true;
}

void MissionGenerator::removeFilesFrom(VehiclePrefabNames bus, int firstStale) {
  std::error_code ec;
  const fs::path dir = missionDirectory(bus);
  if (!fs::is_directory(dir, ec)) return;
  // Collected first, since it is unspecified whether a directory iterator still sees entries
  // removed while it runs.
  std::vector<fs::path> stale;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".txt") continue;
    const std::string stem = e.path().stem().string();
    int n = -1;
    auto [p, err] = std::from_chars(stem.data(), stem.data() + stem.size(), n);
    // Names such as 07 or 12a are not ones SaveMissions writes, so those files are kept.
    const bool canonical = err == std::errc() && p == stem.data() + stem.size() && std::to_string(n) == stem;
    if (canonical && n >= firstStale) stale.push_back(e.path());
  }
  for (const auto& f : stale) fs::remove(f, ec);
}
