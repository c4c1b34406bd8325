#pragma once
// The city as plain data: roads, the lane waypoint graph, stops, lines, traffic
// lights, the sea, parks, the garage and building lots. Built deterministically
// from a fixed plan; the scene builder and the map picture both read it, so the
// map always matches the world.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace content {

using engine::Vec2;  // (x, z) on the ground plane
using engine::Vec3;

// The square the route minimap covers, and its world-to-pixel mapping.
struct MapFrame {
  static constexpr float kTerrainX = 4490.f, kTerrainZ = 4500.f;
  static constexpr float kOriginU = 0.4975f, kOriginV = 0.47225f;
  static constexpr int kPixels = 1024;
  static constexpr float minX() { return -kOriginU * kTerrainX; }
  static constexpr float maxX() { return (1.f - kOriginU) * kTerrainX; }
  static constexpr float minZ() { return -kOriginV * kTerrainZ; }
  static constexpr float maxZ() { return (1.f - kOriginV) * kTerrainZ; }
  // World point to map pixel coordinates (not truncated); y grows with world z.
  static Vec2 toMap(const Vec3& p) {
    return {(p.x / kTerrainX + kOriginU) * kPixels, (p.z / kTerrainZ + kOriginV) * kPixels};
  }
  static Vec2 toWorld(float px, float py) {
    return {(px / kPixels - kOriginU) * kTerrainX, (py / kPixels - kOriginV) * kTerrainZ};
  }
};

enum class RoadKind { Street, Avenue, Ring };

struct Road {
  std::string name;
  RoadKind kind = RoadKind::Street;
  float halfWidth = 4.5f;  // kerb to kerb / 2
  float laneOffset = 2.f;  // lane centre from the centre line
  bool closed = false;
  bool busRoute = false;  // stops are placed along it
  std::vector<Vec2> centre;
};

// A road between two junctions, with its centre line from node a to node b.
struct RoadEdge {
  int road = -1;
  int a = -1, b = -1;
  std::vector<Vec2> line;
  float length = 0.f;
  int laneAB = -1, laneBA = -1;
};

struct Junction {
  Vec2 pos{0.f};
  std::vector<int> edges;
  float setback = 0.f;       // distance from the centre to the stop lines
  bool trafficLights = false;
};

enum class Turn { Straight, Left, Right };

// One waypoint of the traffic graph; ids are indices into CityLayout::waypoints.
struct LaneWaypoint {
  Vec3 pos{0.f};
  int next = -1, left = -1, right = -1;
  int stop = -1;  // index into CityLayout::stops
  int lane = -1;  // -1 for waypoints inside a junction
  Vec2 heading{0.f, 1.f};
};

// The waypoints of one direction of one edge, in driving order.
struct Lane {
  int edge = -1;
  bool forward = true;  // a → b
  std::vector<int> waypoints;
};

struct Pose {
  Vec3 pos{0.f};
  float yaw = 0.f;  // degrees, 0 faces +Z, positive turns right
};

struct Box {
  Vec3 centre{0.f};
  Vec3 half{1.f};
  float yaw = 0.f;
};

struct BusStopSite {
  std::string name;
  int waypoint = -1;
  Pose stop;                     // on the pavement, facing the road
  Pose spawn;                    // on the lane, facing along it
  Box passengerVolume;           // trigger the bus enters on approach
  std::vector<Pose> passengerPoints;  // 1–4, on the pavement
  Vec3 signPos{0.f};             // raised sign shown for mission stops
};

struct TrafficLightSite {
  int junction = -1;
  int lane = -1;             // the approach it governs
  Pose pole;                 // on the right kerb at the stop line
  Box stoppingArea;          // trigger covering the cars waiting at the line
  int startStatus = 0;       // 0 red, 1 green: crossing roads start opposite
};

enum class LineKind { municipal = 0, inter_municipal = 1 };
enum class LineLevel { easy = 0, medium = 1, hard = 2 };

struct BusLineRoute {
  std::string name;
  LineKind type = LineKind::municipal;
  LineLevel difficulty = LineLevel::easy;
  engine::Color color{1.f};
  std::vector<int> waypoints;
};

struct Rect {
  Vec2 min{0.f}, max{0.f};
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 centre() const { return (min + max) * 0.5f; }
};

struct Park {
  std::string name;
  Rect area;
  std::vector<Vec3> trees;  // base of each tree
};

struct Garage {
  Rect area;
  Pose gate;                   // where buses leave for the road
  std::vector<Pose> bays;      // one parking place per bus
  Pose showcase;               // where the selected bus stands in the menu
  Pose menuCamera;             // looking at the showcase
};

struct Building {
  Vec2 centre{0.f};
  Vec2 half{5.f};
  float height = 10.f;
  float yaw = 0.f;
  int palette = 0;  // facade colour index
  int tile = 0;     // batching tile
};

// The sea east of a curved coast; the quay is the strip between road and water.
struct Coast {
  float baseX = 1850.f, amplitude = 70.f, wavelength = 600.f;
  float waterLevel = -2.5f;
  float x(float z) const;
};

struct CityLayout {
  std::vector<Road> roads;
  std::vector<Junction> junctions;
  std::vector<RoadEdge> edges;
  std::vector<Lane> lanes;
  std::vector<LaneWaypoint> waypoints;
  std::vector<BusStopSite> stops;
  std::vector<TrafficLightSite> lights;
  std::vector<BusLineRoute> lines;
  std::vector<Park> parks;
  std::vector<Building> buildings;
  Garage garage;
  Coast coast;
  // Batching tiles: a square grid over the map, tileSize metres a side.
  float tileSize = 250.f;
  int tilesX = 0, tilesZ = 0;
  int tileOf(Vec2 p) const;
  Rect tileRect(int tile) const;
};

// The whole city. Same seed, same city, bit for bit.
CityLayout buildCityLayout(uint32_t seed = 20240601u);

// Steps of the build, exposed for tests on small plans.
void buildRoadGraph(CityLayout& c);         // roads → junctions, edges, lanes, waypoints
void placeBusStops(CityLayout& c, uint32_t seed);
void placeTrafficLights(CityLayout& c);
void planBusLines(CityLayout& c);
void placeBuildings(CityLayout& c, uint32_t seed);

// Shortest drivable waypoint path from a to b (inclusive); empty when unreachable.
// Turns cost extra so routes prefer going straight.
std::vector<int> drivePath(const CityLayout& c, int from, int to);
// Which link of `from` leads to `to`, or -1.
int linkKind(const LaneWaypoint& from, int to);
float distanceXZ(const Vec3& a, const Vec3& b);

}  // namespace content
