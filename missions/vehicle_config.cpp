/*
 * Keeps one bus's mission list and the player's place in it, with the selection and unlocks saved
 * under keys built from the object's name. onStart restores the selection, unlocks the first
 * mission and reads the catalogue. The next and previous calls then move the selection, and
 * StartActualMission records the choice under two keys that do not depend on the bus. Lookups go
 * through missionAt, which turns a missing catalogue or a bad index into an empty optional.
 */
#include "missions/vehicle_config.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "missions/mission_file.hpp"

namespace {
engine::SettingsStore& store() { return engine::Engine::get().settings(); }
}  // namespace

std::string VehicleConfig::selectedKey(const std::string& bus) { return "MISSION_" + bus + "_actual_mission_number"; }
// Mission numbers in keys are 0-based: "SCHOOL_BUS" and 3 give "MISSION_SCHOOL_BUS_3", which is
// the fourth mission.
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
  UnlockMission(0);
}

void VehicleConfig::LoadAllMissions() {
  std::string error;
  missions = readMissionCatalogue(
      busName(), vehicleName, vehicleDifficulty,
      [](const std::string& path) { return engine::Engine::get().resources().text(path); }, &error);
  if (!error.empty()) engine::logError("missions of ", busName(), " not loaded: ", error);
}

void VehicleConfig::UnlockMission(int mission_number) {
  store().setInt(unlockKey(busName(), mission_number), 1);
  store().save();
}

bool VehicleConfig::CheckIfActualMissionIsUnlocked() {
  // The mission is looked up before the flag, because completing the last mission also writes an
  // unlock key, one that names no mission.
  std::optional<MissionConfig> m = missionAt(actual_mission_number);
  if (!m || m->StationList.empty()) return false;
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
  // The clamped value goes to the member but not back to the store: with 10 missions a stored 10
  // selects 9, and a stored -1 selects 0.
  int a = store().getInt(selectedKey(busName()), 0);
  const int count = missionCount();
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
  // The store gets the unclamped step: from 9 of 10 missions it holds 10 while the member falls
  // back to 9. GetActualMission clamps again when it reads the stored value.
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
  if (actual_mission_number < 0) actual_mission_number = 0;
  return missionAt(actual_mission_number);
}
