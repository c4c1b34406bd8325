#pragma once
// Rejects bad city and mission content when it is built. Each error names the
// object (scene path or file) and the rule it breaks.
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace engine {
class Scene;
}

struct ContentError {
  std::string object;
  std::string rule;
  std::string text() const { return object + ": " + rule; }
};

// The road graph, stops and bus lines of a city scene:
//  - "TrafficSystem" exists and each direct child carries a Waypoint and is named
//    "WayPoint_" + its id (decimal, no leading zeros), ids unique;
//  - a waypoint's busStop object carries a BusStop;
//  - waypoints and stop objects lie at least 8 map pixels inside the route map;
//  - one BusLineController; every line slot is set, holds a waypoint of
//    "TrafficSystem", and links to the next slot (next, left or right);
//  - stored line metrics are those computeBusLineMetrics gives.
std::vector<ContentError> validateCity(const engine::Scene& scene);

// Mission files below `missionsDir` (one folder per bus, files "<n>.txt"):
// numbered from 0 without gaps, readable, stations that name stop waypoints, a
// first stop with "BusSpawnPoint", a bus-line index of the city, and stations
// lying in order on the departure route slice of that line.
std::vector<ContentError> validateMissionFiles(const engine::Scene& scene, const std::string& missionsDir);

// Route map pixel of a world point (not truncated): the map spans world x from
// −0.4975 × 4490 to 0.5025 × 4490 and z from −0.47225 × 4500 to 0.52775 × 4500.
engine::Vec2 routeMapPixel(const engine::Vec3& world);
inline constexpr int kRouteMapSize = 1024;
inline constexpr int kRouteMapMargin = 8;
