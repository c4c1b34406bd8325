/*
 * Binds text names to the mission code's enumeration values, fields and operations in the engine's
 * registry. The enumeration is registered first, then the two component types.
 */
#include "missions/mission_registration.hpp"

#include "engine/registry.hpp"
#include "missions/mission_generator.hpp"
#include "road/bus_line_controller.hpp"
#include "missions/vehicle_config.hpp"
#include "missions/vehicle_prefab_names.hpp"

void registerMissionComponents(engine::Registry& r) {
  std::vector<std::pair<std::string, int>> buses;
  // The pairs come from the full list, so PACK is registered with number 12 beside the twelve
  // buses, although it has no missions.
  for (VehiclePrefabNames v : allVehiclePrefabNames()) buses.emplace_back(vehiclePrefabName(v), static_cast<int>(v));
  r.enumeration<VehiclePrefabNames>("VehiclePrefabNames", buses);

  // Run state such as missions, actual_mission_number and owned is not registered; onStart and the
  // methods it calls fill it in.
  r.type<VehicleConfig>("VehicleConfig")
      .field("vehiclePrefabName", &VehicleConfig::vehiclePrefabName)
      .field("vehicleSeed", &VehicleConfig::vehicleSeed)
      .field("vehicleName", &VehicleConfig::vehicleName)
      .field("vehicleDifficulty", &VehicleConfig::vehicleDifficulty)
      .field("lineType", &VehicleConfig::lineType)
      .op("UpdateLabels", &VehicleConfig::UpdateLabels)
      .op("LoadAllMissions", &VehicleConfig::LoadAllMissions)
      .op("UnlockMission", &VehicleConfig::UnlockMission)
      .op("StartActualMission", &VehicleConfig::StartActualMission);
  r.type<MissionGenerator>("MissionGenerator")
      .field("busLineController", &MissionGenerator::busLineController)
      .field("listOfVehicleConfig", &MissionGenerator::listOfVehicleConfig)
      .field("currentIndexBusLine", &MissionGenerator::currentIndexBusLine);
}
