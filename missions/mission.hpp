#pragma once
#include <string>
#include <vector>

#include "missions/vehicle_prefab_names.hpp"

// One mission as the generator builds it and the writer stores it.
struct Mission {
  VehiclePrefabNames prefabName = VehiclePrefabNames::BRAZILIAN_TEAM_BUS;
  int indexBusLine = 0;
  std::vector<std::string> listOfWaypoints;  // stop waypoint names in serving order; slots may be empty
  float totalDistance = 0.f;                 // world units
};
