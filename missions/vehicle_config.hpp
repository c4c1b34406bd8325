#pragma once
// A bus's catalogue entry: identity, display name, difficulty and line type (all
// authored with the scene), its missions read from the mission files, and the
// selection and unlocks kept in the settings store.
//
// Content: one VehicleConfig per bus on an object named exactly as its
// VehiclePrefabNames value (the name is also its mission folder and the key
// prefix). vehicleDifficulty sets how many files are read: 10, 20 or 30 for easy,
// medium, hard; the mission generator fills a bus only from lines of its
// lineType, so every line type used by a bus needs enough lines with 7 or more
// counted stops for the bus to get a full catalogue.
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "missions/mission_config.hpp"
#include "missions/vehicle_prefab_names.hpp"
#include "road/bus_line.hpp"

class VehicleConfig : public engine::Component {
 public:
  VehiclePrefabNames vehiclePrefabName = VehiclePrefabNames::BRAZILIAN_TEAM_BUS;
  int vehicleSeed = 0;            // authored; nothing reads it
  std::string vehicleName;        // display name; empty or blank means no missions
  LineDifficulty vehicleDifficulty = LineDifficulty::easy;
  LineType lineType = LineType::municipal;
  // The missions in file order (index = mission number − 1). Empty optional: the
  // catalogue could not be read (or the bus has no display name).
  std::optional<std::vector<MissionConfig>> missions;
  int actual_mission_number = 0;  // selected mission, 0-based; may hold one past either end
  bool owned = false;
  int indexMission = 0;           // the generator's running file counter

  void onStart() override;

  void UpdateLabels();
  void LoadAllMissions();
  void UnlockMission(int mission_number);
  // Whether the selected mission may be departed on. A bus without a mission at
  // the selection (no catalogue, an empty one, a record without stations) cannot.
  bool CheckIfActualMissionIsUnlocked();
  void StartActualMission();
  // The selected, next and previous mission; empty when the bus has none.
  std::optional<MissionConfig> GetActualMission();
  std::optional<MissionConfig> GetNextMission();
  std::optional<MissionConfig> GetPreviousMission();

  // The bus name used in keys and resource paths: the object's name.
  const std::string& busName() const;
  // Number of missions (0 without a catalogue).
  int missionCount() const { return missions ? static_cast<int>(missions->size()) : 0; }

  // Settings keys.
  static std::string selectedKey(const std::string& bus);
  static std::string unlockKey(const std::string& bus, int n);
  static constexpr const char* kActualTrainName = "ACTUAL_TRAIN_NAME";
  static constexpr const char* kActualMissionNumber = "ACTUAL_MISSION_NUMBER";

 private:
  std::optional<MissionConfig> missionAt(int index) const;
};
