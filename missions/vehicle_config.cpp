/*
 * Keeps one bus's mission catalogue and the selected place in it. Starting reads the stored
 * selection, unlocks the first mission and loads the catalogue, marking missions that do not fit
 * the city as refused. Selection and unlocks live in the settings store, under keys built from the
 * bus name, while the catalogue is held in memory. The getters hand out copies of the mission at
 * the selection, which is a 0-based index.
 */
#include "missions/vehicle_config.hpp"

#include <unordered_set>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "missions/mission_file.hpp"
#include "road/bus_line_controller.hpp"
#include "road/waypoint.hpp"

namespace {
engine::SettingsStore& store() { return engine::Engine::get().settings(); }
}  // namespace

std::string VehicleConfig::selectedKey(const std::string& bus) { return "MISSION_" + bus + "_actual_mission_number"; }
// The number is the 0-based index, so "MISSION_SCHOOL_BUS_3" is the flag of the fourth mission.
std::string VehicleConfig::unlockKey(const std::string& bus, int n) {
  return "MISSION_" + bus + "_" + std::to_string(n);
}

const std::string& VehicleConfig::busName() const { return object().name(); }

void VehicleConfig::onStart() {
  actual_mission_number = store().getInt(selectedKey(busName()), 0);  // as stored; readers clamp
  UpdateLabels();
  LoadAllMissions();
}

void VehicleConfig::UpdateLabels() {
  owned = true;
  // Repeated on every start, so even an empty store has one mission that can be departed on.
  UnlockMission(0);
}

void VehicleConfig::LoadAllMissions() {
  std::string error;
  missions = readMissionCatalogue(
      busName(), vehicleName, vehicleDifficulty,
      [](const std::string& path) { return engine::Engine::get().resources().text(path); }, &error);
  if (!error.empty()) engine::logError("missions of ", busName(), " not loaded: ", error);
  if (!missions) return;
  // Content that names what the city does not have would leave the bus waiting
  // for a stop that never comes: such a mission is refused, the others play.
  engine::SceneObject* traffic = scene().findObject("TrafficSystem");
  auto lines = scene().findComponents<BusLineController>(true);
  // The stations this bus names that are waypoints of the city, in one pass over
  // the thousands of waypoints rather than one per station.
  std::unordered_set<std::string> waypoints;
  // Without a "TrafficSystem" there is nothing to compare with, so the station check is left out
  // and no mission is refused for its stations.
  if (traffic) {
    std::unordered_set<std::string> wanted;
    for (const MissionConfig& m : *missions)
      for (int id : m.StationList) wanted.insert(Waypoint::nameForId(id));
    for (const engine::Transform* t : traffic->transform().children())
      if (t && wanted.count(t->object().name())) waypoints.insert(t->object().name());
  }
  for (MissionConfig& m : *missions) {
    // Mission numbers start at 1 and files at 0: mission 4 comes from file 3.
    const std::string file = missionResourcePath(busName(), m.MissionNumber - 1);
    // A problem already on the record is kept, and the first unknown station ends the search.
    if (m.problem.empty() && traffic)
      for (int id : m.StationList)
        if (!waypoints.count(Waypoint::nameForId(id))) {
          m.problem = file + ": line 3: station " + std::to_string(id) + " names no waypoint of \"TrafficSystem\"";
          break;
        }
    // Checked only when exactly one controller exists, since otherwise it is unclear whose lines
    // the index means. With 12 lines, 0 to 11 pass.
    if (m.problem.empty() && lines.size() == 1 &&
        (m.IndexBusLine < 0 || m.IndexBusLine >= static_cast<int>(lines.front()->listOfBusLine.size())))
      m.problem = file + ": line 6: bus line " + std::to_string(m.IndexBusLine) + " does not exist";
    // A refused mission stays in the list, so the indexes of the others, and the unlock keys built
    // on them, do not shift.
    if (!m.problem.empty()) engine::logError(m.problem, "; mission ", m.MissionNumber, " of ", busName(), " is refused");
  }
}

void VehicleConfig::UnlockMission(int mission_number) {
  store().setInt(unlockKey(busName(), mission_number), 1);
  store().save();
}

bool VehicleConfig::CheckIfActualMissionIsUnlocked() {
  std::optional<MissionConfig> m = missionAt(actual_mission_number);
  if (!m || m->StationList.empty() || !m->problem.empty()) return false;
  return store().getInt(unlockKey(busName(), actual_mission_number), 0) != 0;
}

void VehicleConfig::StartActualMission() {
  store().setString(kActualTrainName, busName());
  store().setInt(kActualMissionNumber, actual_mission_number);
  store().save();
}

std::optional<MissionConfig> VehicleConfig::missionAt(int index) const {
  if (!missions || index < 0 || index >= static_cast<int>(missions->size())) return std::nullopt;
  return (*missions)[index];
}

std::optional<MissionConfig> VehicleConfig::GetActualMission() {
  int a = store().getInt(selectedKey(busName()), 0);
  const int count = missionCount();
  // With 10 missions, a stored 10 becomes 9 and a stored -1 becomes 0. With none, count - 1 gives
  // -1, which the last step raises to 0.
  if (a < 0)
    a = 0;
  else if (a >= count)
    a = count - 1;
  if (a < 0) a = 0;  // no missions at all
  actual_mission_number = a;
  return missionAt(a);
}

std::optional<MissionConfig> VehicleConfig::GetNextMission() {
  actual_mission_number += 1;
  // Stored before the clamp: stepping on from index 9 of 10 stores 10 but selects 9, and
  // GetActualMission clamps the stored value when it reads it.
  store().setInt(selectedKey(busName()), actual_mission_number);
  store().save();
  const int count = missionCount();
  if (actual_mission_number >= count) actual_mission_number = count > 0 ? count - 1 : 0;
  return missionAt(actual_mission_number);
}

std::optional<MissionConfig> VehicleConfig::GetPreviousMission() {
  actual_mission_number -= 1;
  store().setInt(selectedKey(busName()), actual_mission_number);
  store().save();
  // Stepping back from 0 leaves -1 in the store and 0 in memory.
  if (actual_mission_number < 0) actual_mission_number = 0;
  return missionAt(actual_mission_number);
}
