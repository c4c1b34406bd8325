#include "missions/mission_config.hpp"

// A consistent order (antisymmetric, 0 only for equal keys), so any sort using it
// is well defined.
int MissionConfig::CompareTo(const MissionConfig& other) const {
  if (StationList.size() != other.StationList.size())
    return StationList.size() < other.StationList.size() ? -1 : 1;
  if (TotalDistance != other.TotalDistance) return TotalDistance < other.TotalDistance ? -1 : 1;
  return 0;
}
