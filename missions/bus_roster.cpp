#include "missions/bus_roster.hpp"

const std::array<BusRosterEntry, 12>& busRoster() {
  using D = LineDifficulty;
  using T = LineType;
  using V = VehiclePrefabNames;
  static const std::array<BusRosterEntry, 12> roster{{
      {V::BRAZILIAN_TEAM_BUS, "Team Bus Brazil", D::medium, T::inter_municipal, 100},
      {V::NBA_TEAM_BUS, "Basketball Team Bus", D::medium, T::municipal, 101},
      {V::NFL_TEAM_BUS, "Football Team Bus", D::hard, T::inter_municipal, 102},
      {V::EUROCOPA_TEAM_BUS, "Euro Team Bus", D::medium, T::municipal, 103},
      {V::TRAVEL_BLUE_BUS, "Blue Coach", D::hard, T::inter_municipal, 104},
      {V::TRAVEL_MEGA_BUS, "Double Decker Coach", D::medium, T::inter_municipal, 105},
      {V::TRAVEL_RED_BUS, "Red Coach", D::hard, T::inter_municipal, 106},
      {V::ARTICULATED_MOTOR_BUS, "Articulated City Bus", D::hard, T::municipal, 107},
      {V::SCHOOL_BUS, "School Bus", D::easy, T::municipal, 108},
      {V::SCHOOL_MINI_BUS, "School Minibus", D::easy, T::municipal, 109},
      {V::URBAN_MARCOPOLO_BUS, "City Bus", D::hard, T::municipal, 110},
      {V::URBAN_NEW_YORK_BUS, "Metro Bus", D::medium, T::municipal, 111},
  }};
  return roster;
}
