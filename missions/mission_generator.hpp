#pragma once
// Builds every bus's mission files from the city's bus lines (an authoring tool;
// the game never runs it). Draws come from the engine's random generator,
// reseeded with 10 for every bus, so a run is repeatable for the same content.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "missions/mission.hpp"

namespace engine {
class SceneObject;
}
class BusLineController;
class VehicleConfig;
struct BusLine;

class MissionGenerator : public engine::Component {
 public:
  engine::Ref<BusLineController> busLineController;
  std::vector<engine::Ref<VehicleConfig>> listOfVehicleConfig;
  int currentIndexBusLine = 0;  // carried on from bus to bus and from run to run

  // Files go to outputRoot + "/Assets/Resources/Missions/<BUS>/<n>.txt".
  std::string outputRoot = ".";

  // False when a run or a write failed; errors() says what and where.
  bool GenerateAllMissions();
  bool GenerateMission(VehicleConfig& vehicleConfig);
  // The drawing part of GenerateMission: the bus's missions in their final order.
  // Throws std::runtime_error when content is missing.
  std::vector<Mission> drawMissions(VehicleConfig& vehicleConfig);
  void FillWaypoint(const BusLine& busLine, int firstStopPoint, std::vector<std::string>& listOfWaypoints);
  // Sum of straight distances between consecutive named stops, world units.
  // Throws std::runtime_error for a name that resolves to no object.
  float GetTotalDistance(const std::vector<std::string>& listOfWaypoints);
  static void InsertMission(std::vector<Mission>& arrayOfMission, Mission mission);
  bool SaveMissions(VehicleConfig& vehicleConfig, const std::vector<Mission>& arrayOfMission);

  // The folder of one bus's files below outputRoot.
  std::string missionDirectory(VehiclePrefabNames bus) const;
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  engine::SceneObject* objectNamed(const std::string& name);
  void removeFilesFrom(VehiclePrefabNames bus, int firstStale);
  std::vector<std::string> errors_;
  std::unordered_map<std::string, engine::SceneObject*> names_;
};
