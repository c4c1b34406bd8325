#pragma once
// The mission file: six lines of comma-separated text.
//   StationsCount,<n>
//   TotalDistance,<distance>
//   StationsList,<id>,<id>,...,        (ids: waypoint names without "WayPoint_")
//   StationsEnabled,1,1,...,
//   InvertedTrack,0,
//   IndexBusLine,<index>
// The reader identifies lines by position and never checks the keys.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "missions/mission.hpp"
#include "missions/mission_config.hpp"
#include "road/bus_line.hpp"

// Text of one mission file. Empty name slots are skipped. Throws
// std::invalid_argument for a name whose rest after "WayPoint_" is no integer.
std::string formatMissionFile(const Mission& mission);

// Reads one file's text into `out` (MissionNumber is left to the caller).
// False with `error` set when the file is malformed: fewer than six lines, line 1,
// 5 or 6 without a second field, or line 6's second field not an integer.
bool parseMissionFile(const std::string& text, MissionConfig& out, std::string& error);

// Text of "Missions/<bus>/<n>", or nullopt when there is none.
using MissionTextSource = std::function<std::optional<std::string>(const std::string& path)>;

// One bus's catalogue: slots 0 to (difficulty × 10 + 9) read from the source;
// the catalogue holds as many records as files were found, in slot order. Empty
// when `vehicleName` is blank or a file is malformed (`error` then says which).
std::optional<std::vector<MissionConfig>> readMissionCatalogue(const std::string& busName,
                                                               const std::string& vehicleName,
                                                               LineDifficulty difficulty,
                                                               const MissionTextSource& source,
                                                               std::string* error = nullptr);
// The resource path of a bus's file number n: "Missions/<bus>/<n>".
std::string missionResourcePath(const std::string& busName, int n);
