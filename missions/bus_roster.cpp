/*
 * Keeps the fixed table of buses in one function-local constant and hands out a reference, so
 * callers share the same rows.
 */
#include "missions/bus_roster.hpp"

const std::array<BusRosterEntry, 12>& busRoster() {
  using D = LineDifficulty;
  using T = LineType;
  using V = VehiclePrefabNames;
  // Static, so the returned reference outlives the call. A new bus also needs the 12 raised here,
  // in the signature and in the header; too few rows would leave a last entry whose vehicleName is
  // null.
  static const std::array<BusRosterEntry, 12> roster{{
      {V::BRAZILIAN_TEAM_BUS, "Brazilian Team Coach", D::medium, T::inter_municipal, 100},
      {V::NBA_TEAM_BUS, "Basketball Team Coach", D::hard, T::inter_municipal, 101},
      {V::NFL_TEAM_BUS, "Football Team Coach", D::medium, T::inter_municipal, 102},
      {V::EUROCOPA_TEAM_BUS, "Euro Cup Team Coach", D::easy, T::inter_municipal, 103},
      {V::TRAVEL_BLUE_BUS, "Blue Travel Coach", D::easy, T::inter_municipal, 104},
      {V::TRAVEL_MEGA_BUS, "Double-Deck Travel Coach", D::hard, T::inter_municipal, 105},
      {V::TRAVEL_RED_BUS, "Red Travel Coach", D::medium, T::inter_municipal, 106},
      {V::ARTICULATED_MOTOR_BUS, "Articulated City Bus", D::medium, T::municipal, 107},
      {V::SCHOOL_BUS, "School Bus", D::hard, T::municipal, 108},
      {V::SCHOOL_MINI_BUS, "School Mini Bus", D::easy, T::municipal, 109},
      {V::URBAN_MARCOPOLO_BUS, "Urban Classic Bus", D::medium, T::municipal, 110},
      {V::URBAN_NEW_YORK_BUS, "New York City Bus", D::easy, T::municipal, 111},
  }};
  return roster;
}
