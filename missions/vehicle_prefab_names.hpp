#pragma once
// The buses. A value's name is the bus's catalogue object name and its mission
// folder; its number is the bus's index in the vehicle list.
#include <array>
#include <optional>
#include <string>

enum class VehiclePrefabNames : int {
  BRAZILIAN_TEAM_BUS = 0,
  NBA_TEAM_BUS = 1,
  NFL_TEAM_BUS = 2,
  EUROCOPA_TEAM_BUS = 3,
  TRAVEL_BLUE_BUS = 4,
  TRAVEL_MEGA_BUS = 5,
  TRAVEL_RED_BUS = 6,
  ARTICULATED_MOTOR_BUS = 7,
  SCHOOL_BUS = 8,
  SCHOOL_MINI_BUS = 9,
  URBAN_MARCOPOLO_BUS = 10,
  URBAN_NEW_YORK_BUS = 11,
  PACK = 12,  // not a bus; has no missions
};

// Every value in order, PACK last.
const std::array<VehiclePrefabNames, 13>& allVehiclePrefabNames();
// The twelve buses (PACK left out).
const std::array<VehiclePrefabNames, 12>& allBuses();
// The value's name, "" for a number that names no value.
std::string vehiclePrefabName(VehiclePrefabNames v);
std::optional<VehiclePrefabNames> vehiclePrefabFromName(const std::string& name);
