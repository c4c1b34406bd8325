// The authored plan of the city: which roads run where, the parks, the garage,
// the coast. Streets are drawn a little past the road they end on; the road
// graph drops those stubs, so a street ends exactly at its junction.
#include <algorithm>
#include <cmath>

#include "content/city_layout.hpp"

namespace content {
namespace {

constexpr float kWest = -2150.f, kSouth = -2040.f, kNorth = 2290.f;
constexpr float kOver = 30.f;  // how far a street is drawn past the road it ends on

Road makeRoad(std::string name, RoadKind kind, std::vector<Vec2> pts, bool bus) {
  Road r;
  r.name = std::move(name);
  r.kind = kind;
  r.busRoute = bus;
  switch (kind) {
    case RoadKind::Street: r.halfWidth = 5.f, r.laneOffset = 2.2f; break;
    case RoadKind::Avenue: r.halfWidth = 8.f, r.laneOffset = 4.6f; break;
    case RoadKind::Ring: r.halfWidth = 7.f, r.laneOffset = 3.6f; break;
  }
  r.centre = std::move(pts);
  return r;
}

// A straight road with its ends pushed past the roads it meets.
std::vector<Vec2> straight(Vec2 a, Vec2 b) {
  Vec2 d = glm::normalize(b - a);
  return {a - d * kOver, b + d * kOver};
}

// Replaces sharp corners of a closed polyline by quadratic arcs of radius r.
std::vector<Vec2> rounded(const std::vector<Vec2>& p, float r) {
  std::vector<Vec2> out;
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
    Vec2 d0 = glm::normalize(cur - prev), d1 = glm::normalize(next - cur);
    if (glm::dot(d0, d1) > 0.9f) {
      out.push_back(cur);
      continue;
    }
    Vec2 a = cur - d0 * r, b = cur + d1 * r;
    for (int k = 0; k <= 8; ++k) {
      float t = float(k) / 8.f;
      out.push_back((1 - t) * (1 - t) * a + 2 * (1 - t) * t * cur + t * t * b);
    }
  }
  return out;
}

}  // namespace

float Coast::x(float z) const { return baseX + amplitude * std::sin(z * 2.f * 3.14159265f / (4.f * wavelength)); }

// The harbour road runs this far inland of the water line.
static float harbourX(const Coast& c, float z) { return c.x(z) - 45.f; }

static void planRoads(CityLayout& c) {
  auto& R = c.roads;
  // The ring: west, north, the harbour side along the curved coast, south.
  std::vector<Vec2> ring{{kWest, kSouth}, {kWest, kNorth}};
  ring.push_back({harbourX(c.coast, kNorth), kNorth});
  for (float z = kNorth - 180.f; z > kSouth + 180.f; z -= 40.f) ring.push_back({harbourX(c.coast, z), z});
  ring.push_back({harbourX(c.coast, kSouth), kSouth});
  Road ringRoad = makeRoad("Harbour Ave.", RoadKind::Ring, rounded(ring, 140.f), true);
  ringRoad.closed = true;
  R.push_back(ringRoad);

  auto ns = [&](const char* name, RoadKind k, float x, float z0, float z1, bool bus) {
    R.push_back(makeRoad(name, k, straight({x, z0}, {x, z1}), bus));
  };
  auto ew = [&](const char* name, RoadKind k, float z, float x0, float x1, bool bus) {
    if (x1 > 1e6f) x1 = harbourX(c.coast, z);
    R.push_back(makeRoad(name, k, straight({x0, z}, {x1, z}), bus));
  };
  const float H = 1e7f;  // "to the harbour road"
  using K = RoadKind;
  // The planner breaks a stop's name after every capital W and E (the compass
  // prefixes), so no other word of a street's name starts with one.
  ns("Fir St.", K::Street, -1820, kSouth, kNorth, true);
  ns("1st Ave.", K::Avenue, -1420, kSouth, kNorth, true);
  ns("Oak St.", K::Street, -1060, -1180, kNorth, false);
  ns("Birch St.", K::Street, -820, kSouth, -300, false);
  ns("2nd Ave.", K::Avenue, -580, kSouth, kNorth, true);
  ns("Cedar St.", K::Street, -300, kSouth, kNorth, true);
  ns("Maple St.", K::Street, -20, -1180, 230, false);
  ns("3rd Ave.", K::Avenue, 240, kSouth, kNorth, true);
  ns("Laurel St.", K::Street, 520, kSouth, kNorth, false);
  ns("Ash St.", K::Street, 800, kSouth, 560, true);
  ns("4th Ave.", K::Avenue, 1060, kSouth, kNorth, true);
  ns("Hazel St.", K::Street, 1340, -1180, kNorth, false);
  ns("Quay St.", K::Street, 1560, -300, 1420, true);

  ew("Pine St.", K::Street, -1620, kWest, 1060, true);
  ew("Park Ave.", K::Avenue, -1180, kWest, H, true);
  ew("Mill St.", K::Street, -880, -1820, H, false);
  ew("Dock St.", K::Street, -600, 240, H, true);
  ew("Central Ave.", K::Avenue, -300, kWest, H, true);
  ew("W Market St.", K::Street, -40, kWest, 240, true);
  ew("E Market St.", K::Street, -40, 240, H, true);
  ew("Bridge St.", K::Street, 230, -1420, H, false);
  ew("Union Ave.", K::Avenue, 560, kWest, H, true);
  ew("School St.", K::Street, 850, kWest, H, true);
  ew("Church St.", K::Street, 1130, kWest, 1060, false);
  ew("Lake Ave.", K::Avenue, 1420, kWest, H, true);
  ew("Hill St.", K::Street, 1720, kWest, H, false);
  ew("North St.", K::Street, 2000, -1420, 1340, true);
  // The old canal road cuts across one block at an angle.
  R.push_back(makeRoad("Canal Rd.", K::Street, straight({-1700, -1620}, {-1520, -1180}), false));
}

// A park fills the block between four roads, kept clear of their pavements.
static Park park(std::string name, float x0, float z0, float x1, float z1) {
  const float inset = 16.f;
  return Park{std::move(name), Rect{{x0 + inset, z0 + inset}, {x1 - inset, z1 - inset}}, {}};
}

static void planAreas(CityLayout& c) {
  c.parks.push_back(park("Central Park", -300, 230, 240, 560));
  c.parks.push_back(park("Hill Park", -1820, 1720, -1420, 2290));
  c.parks.push_back(park("Harbour Park", 1340, -1180, 1700, -880));
  c.parks.push_back(park("South Fields", -1420, -2040, -820, -1620));

  // The garage: twelve bays in two rows west of Elm St., the gate on Elm St.
  Garage& g = c.garage;
  g.area = Rect{{-2130, -870}, {-1840, -615}};
  g.gate = Pose{{-1838.f, 0.f, -742.f}, 90.f};
  for (int i = 0; i < 12; ++i) {
    int row = i / 6, col = i % 6;
    g.bays.push_back(Pose{{-2095.f + 40.f * float(col), 0.f, -835.f + 180.f * float(row)}, row == 0 ? 0.f : 180.f});
  }
  g.showcase = Pose{{-1990.f, 0.f, -742.f}, 90.f};
  g.menuCamera = Pose{{-1970.f, 4.f, -757.f}, -53.f};
}

CityLayout buildCityLayout(uint32_t seed) {
  CityLayout c;
  c.tilesX = int(std::ceil((MapFrame::maxX() - MapFrame::minX()) / c.tileSize));
  c.tilesZ = int(std::ceil((MapFrame::maxZ() - MapFrame::minZ()) / c.tileSize));
  planRoads(c);
  planAreas(c);
  buildRoadGraph(c);
  placeBusStops(c, seed);
  placeTrafficLights(c);
  planBusLines(c);
  placeBuildings(c, seed);
  return c;
}

int CityLayout::tileOf(Vec2 p) const {
  int tx = std::clamp(int((p.x - MapFrame::minX()) / tileSize), 0, tilesX - 1);
  int tz = std::clamp(int((p.y - MapFrame::minZ()) / tileSize), 0, tilesZ - 1);
  return tz * tilesX + tx;
}

Rect CityLayout::tileRect(int tile) const {
  float x0 = MapFrame::minX() + float(tile % tilesX) * tileSize;
  float z0 = MapFrame::minZ() + float(tile / tilesX) * tileSize;
  return Rect{{x0, z0}, {x0 + tileSize, z0 + tileSize}};
}

}  // namespace content
