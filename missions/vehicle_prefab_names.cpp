/*
 * Converts between bus values and their text names, and supplies the lists that callers loop over.
 * The name table is indexed by the enum's number, so the two must keep the same order. Both lists
 * are built once, on first use, and returned by reference.
 */
#include "missions/vehicle_prefab_names.hpp"

namespace {
constexpr const char* kNames[] = {
    "BRAZILIAN_TEAM_BUS", "NBA_TEAM_BUS",   "NFL_TEAM_BUS",          "EUROCOPA_TEAM_BUS", "TRAVEL_BLUE_BUS",
    "TRAVEL_MEGA_BUS",    "TRAVEL_RED_BUS", "ARTICULATED_MOTOR_BUS", "SCHOOL_BUS",        "SCHOOL_MINI_BUS",
    "URBAN_MARCOPOLO_BUS", "URBAN_NEW_YORK_BUS", "PACK"};
}

const std::array<VehiclePrefabNames, 13>& allVehiclePrefabNames() {
  static const std::array<VehiclePrefabNames, 13> all = [] {
    std::array<VehiclePrefabNames, 13> a{};
    for (int i = 0; i < 13; ++i) a[i] = static_cast<VehiclePrefabNames>(i);
    return a;
  }();
  return all;
}

const std::array<VehiclePrefabNames, 12>& allBuses() {
  static const std::array<VehiclePrefabNames, 12> buses = [] {
    std::array<VehiclePrefabNames, 12> a{};
    for (int i = 0; i < 12; ++i) a[i] = static_cast<VehiclePrefabNames>(i);
    return a;
  }();
  return buses;
}

std::string vehiclePrefabName(VehiclePrefabNames v) {
  const int i = static_cast<int>(v);
  // A number outside the enum can arrive through a cast, so 13 or -1 gives an empty string instead
  // of an index outside the table.
  return i >= 0 && i < 13 ? kNames[i] : "";
}

std::optional<VehiclePrefabNames> vehiclePrefabFromName(const std::string& name) {
  for (int i = 0; i < 13; ++i)
    if (name == kNames[i]) return static_cast<VehiclePrefabNames>(i);
  return std::nullopt;
}
