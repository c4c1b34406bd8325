#pragma once
#include <string>
#include <vector>

// One mission as read from its file.
struct MissionConfig {
  std::vector<int> StationList;      // waypoint ids in serving order; first = start, last = final stop
  std::vector<bool> StationEnabled;  // one per station, for the planner's display
  bool IsInverted = false;           // read, never consulted
  int TotalDistance = 0;             // never filled by the reader
  int StationCount = 0;              // as the file's first line states
  int MissionNumber = 0;             // 1-based: file number + 1
  int IndexBusLine = 0;
  // Why this mission cannot be played ("" when it can): "<file>: line N: ...".
  // The planner refuses it; the other missions of the bus stay playable.
  std::string problem;

  // Orders by station count, then by TotalDistance: −1, 0 or 1.
  int CompareTo(const MissionConfig& other) const;
};
