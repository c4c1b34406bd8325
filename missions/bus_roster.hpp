#pragma once
// The authored bus roster: display name, difficulty and line type of each bus,
// in catalogue order. The garage content authors each bus's VehicleConfig from
// it, and missiongen uses it when a scene has no VehicleConfigs yet, so the
// mission files and the game read the same values.
//
// Difficulty sets how many files a bus reads (10, 20, 30). The generator fills a
// bus only from lines of its line type, visiting as many lines as the city has,
// so the assignment below is chosen against the city's lines such that every bus
// gets its full catalogue (checked by the end-to-end test).
#include <array>

#include "missions/vehicle_prefab_names.hpp"
#include "road/bus_line.hpp"

struct BusRosterEntry {
  VehiclePrefabNames bus;
  const char* vehicleName;       // shown in the garage menu
  LineDifficulty vehicleDifficulty;
  LineType lineType;
  int vehicleSeed;               // authored number, not read by the game
};

const std::array<BusRosterEntry, 12>& busRoster();
