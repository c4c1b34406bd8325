// The static look of the city, tile by tile: land, sea and quay, roads with
// markings, junctions, parks with trees, the garage yard, stop shelters,
// traffic-light poles and buildings with window bands.
#include <algorithm>
#include <cmath>

#include "content/city_edge.hpp"
#include "content/city_mesh.hpp"

namespace content {
namespace {

constexpr float kPavementWidth = 4.f;
constexpr float kFloor = 3.4f;
constexpr int kMaxBands = 5;  // window bands per building, to keep the triangle count down

// Ground points are Vec2 with world z stored in y; this and xz() are the two conversions, so
// mixing up the axes is easiest to avoid by going through them.
Vec3 at(Vec2 p, float y) { return {p.x, y, p.y}; }
Vec2 xz(const Vec3& p) { return {p.x, p.z}; }
// Right-hand side of a heading seen from above: facing +z, (0, 1), gives (1, 0), which is +x.
Vec2 rightOf(Vec2 d) { return {d.y, -d.x}; }

using Geometry = std::map<std::pair<int, Surface>, GeometryBuilder>;

// Cuts each tile into strips 25 m deep along z and samples the coast once per strip, at its
// middle. The curved shore thus becomes a row of short straight pieces, and land, water and wall
// in a strip share the same x.
void landAndSea(const CityLayout& c, Geometry& g) {
  const float step = 25.f;
  for (int t = 0; t < c.tilesX * c.tilesZ; ++t) {
    Rect r = c.tileRect(t);
    // The 0.1 m tolerance stops rounding from adding a sliver of a strip at the tile's far edge.
    for (float z = r.min.y; z < r.max.y - 0.1f; z += step) {
      float z1 = std::min(z + step, r.max.y);
      float coast = c.coast.x(0.5f * (z + z1));
      // A coast west of the tile clamps to min.x and yields no land; one east of it clamps to
      // max.x and yields a full-width strip.
      float landEnd = std::clamp(coast, r.min.x, r.max.x);
      if (landEnd > r.min.x)
        g[{t, Surface::Land}].quad(at({r.min.x, z}, 0.f), at({r.min.x, z1}, 0.f), at({landEnd, z1}, 0.f),
                                   at({landEnd, z}, 0.f));
      // The last column carries the sea 800 m past the map, so the water does not stop at the tile
      // grid.
      float seaEnd = (t % c.tilesX == c.tilesX - 1) ? r.max.x + 800.f : r.max.x;
      float seaStart = std::max(coast, r.min.x);
      if (seaStart < seaEnd)
        g[{t, Surface::Water}].quad(at({seaStart, z}, c.coast.waterLevel), at({seaStart, z1}, c.coast.waterLevel),
                                    at({seaEnd, z1}, c.coast.waterLevel), at({seaEnd, z}, c.coast.waterLevel));
      // The half-open range gives a coast lying exactly on a tile border one wall instead of two.
      // The wall reaches 1 m below the water level, so no gap shows at the waterline.
      if (coast >= r.min.x && coast < r.max.x)  // the quay wall faces the sea
        g[{t, Surface::QuayWall}].quad(at({coast, z1}, c.coast.waterLevel - 1.f), at({coast, z1}, 0.f),
                                       at({coast, z}, 0.f), at({coast, z}, c.coast.waterLevel - 1.f));
    }
  }
}

// Flat layers are kept apart by height so they do not flicker: pavement at 0.02, asphalt at 0.03,
// junction discs at 0.035 and markings at 0.05. Keep that order when changing any of them.
void roads(const CityLayout& c, Geometry& g) {
  for (const auto& e : c.edges) {
    const Road& road = c.roads[e.road];
    float hw = road.halfWidth;
    for (size_t i = 0; i + 1 < e.line.size(); ++i) {
      std::vector<Vec2> seg{e.line[i], e.line[i + 1]};
      // The midpoint decides the tile, so a segment that crosses a border stays in one piece.
      int t = c.tileOf((seg[0] + seg[1]) * 0.5f);
      g[{t, Surface::Asphalt}].strip(seg, -hw, hw, 0.03f);
      g[{t, Surface::Pavement}].strip(seg, hw, hw + kPavementWidth, 0.02f);
      g[{t, Surface::Pavement}].strip(seg, -hw - kPavementWidth, -hw, 0.02f);
    }
    // Centre markings: dashes on streets, a double line on avenues and the ring.
    const float setA = c.junctions[e.a].setback, setB = c.junctions[e.b].setback;
    // Distance along the edge from node a to the start of the current segment.
    float s = 0.f;
    for (size_t i = 0; i + 1 < e.line.size(); ++i) {
      Vec2 p = e.line[i], q = e.line[i + 1];
      float len = glm::length(q - p);
      if (len < 1e-3f) continue;
      Vec2 d = (q - p) / len;
      int t = c.tileOf((p + q) * 0.5f);
      // Trims the setbacks at both ends, in segment-local metres. For a 100 m edge of 60 + 40 m
      // with setbacks 10 and 12, the first segment is marked from 10 to 60 and the second from 0
      // to 28.
      float from = std::max(0.f, setA - s), to = std::min(len, e.length - setB - s);
      if (road.kind == RoadKind::Street) {
        // 5 m dashes at a 12 m pitch, restarted on each segment: from 10 to 60 they begin at 10,
        // 22, 34 and 46.
        for (float k = from; k + 4.f < to; k += 12.f)
          g[{t, Surface::Marking}].strip({p + d * k, p + d * (k + 5.f)}, -0.12f, 0.12f, 0.05f);
      } else if (from < to) {
        std::vector<Vec2> part{p + d * from, p + d * to};
        g[{t, Surface::Marking}].strip(part, 0.15f, 0.35f, 0.05f);
        g[{t, Surface::Marking}].strip(part, -0.35f, -0.15f, 0.05f);
      }
      s += len;
    }
  }
  // A disc covers the seams where road strips meet at an angle. Junctions with fewer than two
  // edges are dead ends and get none.
  for (const auto& j : c.junctions)
    if (j.edges.size() >= 2) g[{c.tileOf(j.pos), Surface::Asphalt}].disc(j.pos, j.setback + 1.5f, 0.035f, 12);
}

void parks(const CityLayout& c, Geometry& g) {
  for (const auto& p : c.parks) {
    // Split the lawn along tile borders so each piece batches with its tile.
    for (float z = p.area.min.y; z < p.area.max.y; z += c.tileSize / 2) {
      // Pieces are at most half a tile a side, measured from the park's own corner. One may still
      // straddle a tile border, and its centre then picks the tile.
      float z1 = std::min(z + c.tileSize / 2, p.area.max.y);
      for (float x = p.area.min.x; x < p.area.max.x; x += c.tileSize / 2) {
        float x1 = std::min(x + c.tileSize / 2, p.area.max.x);
        g[{c.tileOf({(x + x1) / 2, (z + z1) / 2}), Surface::Grass}].quad(at({x, z}, 0.04f), at({x, z1}, 0.04f),
                                                                          at({x1, z1}, 0.04f), at({x1, z}, 0.04f));
      }
    }
    for (const auto& tr : p.trees) {
      int t = c.tileOf(xz(tr));
      // The trunk goes up to 2.2 m while the foliage is placed at 1.6 m, so the two overlap
      // without a gap.
      g[{t, Surface::Trunk}].box(tr, {0.3f, 0.3f}, 0.f, 0.f, 2.2f, false);
      g[{t, Surface::Foliage}].cone(tr + Vec3(0, 1.6f, 0), 2.6f, 6.5f, 6);
    }
  }
}

void garage(const CityLayout& c, Geometry& g) {
  const Rect& a = c.garage.area;
  int t = c.tileOf(a.centre());
  g[{t, Surface::Asphalt}].quad(at(a.min, 0.04f), at({a.min.x, a.max.y}, 0.04f), at(a.max, 0.04f),
                                at({a.max.x, a.min.y}, 0.04f));
  // Bay lines and a long shed roof over each row.
  for (const auto& b : c.garage.bays) {
    for (float side : {-3.2f, 3.2f})
      g[{t, Surface::Marking}].box(b.pos + Vec3(side, 0, 0), {0.1f, 8.f}, 0.f, 0.04f, 0.06f);
  }
  // The sheds stand at fixed world positions, unlike the yard and bays, which come from the
  // layout. If the garage moves, these numbers must move with it. Roofs span x from -2120 to
  // -1870, with seven poles from -2115 to -1875.
  for (float z : {-835.f, -655.f}) {
    g[{t, Surface::Roof}].box({-1995.f, 0.f, z}, {125.f, 11.f}, 0.f, 7.f, 7.6f);
    for (float x = -2115.f; x <= -1875.f; x += 40.f)
      g[{t, Surface::Pole}].box({x, 0.f, z - 10.f}, {0.25f, 0.25f}, 0.f, 0.f, 7.f, false);
  }
}

void stops(const CityLayout& c, Geometry& g) {
  for (const auto& s : c.stops) {
    int t = c.tileOf(xz(s.stop.pos));
    // The waypoint supplies the local frame for the stop: h along the lane, r away from the road.
    // It must belong to a lane, not a junction, because w.lane is used as an index below.
    const LaneWaypoint& w = c.waypoints[s.waypoint];
    Vec2 h = w.heading, r = rightOf(h);
    Vec2 p = xz(s.stop.pos);
    // Shelter: back wall, roof, and the pole with its sign beside it.
    g[{t, Surface::Shelter}].box(at(p + r * 1.6f, 0.f), {0.1f, 2.5f}, s.spawn.yaw, 0.f, 2.4f);
    g[{t, Surface::Shelter}].box(at(p + r * 0.9f, 0.f), {0.9f, 2.7f}, s.spawn.yaw, 2.4f, 2.55f);
    // 0.9 m back towards the road and 3.5 m ahead of the stop, clear of the shelter's 2.7 m half
    // length.
    Vec2 pole = p - r * 0.9f + h * 3.5f;
    g[{t, Surface::Pole}].box(at(pole, 0.f), {0.06f, 0.06f}, s.spawn.yaw, 0.f, 2.8f, false);
    g[{t, Surface::StopSign}].box(at(pole, 0.f), {0.04f, 0.35f}, s.spawn.yaw, 2.3f, 3.0f);
    // Kerb marking on the road, where the bus pulls in.
    const Road& road = c.roads[c.edges[c.lanes[w.lane].edge].road];
    // From lane centre to kerb: a half width of 4.5 and an offset of 2 give 2.5, so the 20 m line
    // lies 2.2 m right of the lane centre, just inside the kerb.
    float toKerb = road.halfWidth - road.laneOffset;
    Vec2 k = xz(w.pos) + r * (toKerb - 0.3f);
    g[{t, Surface::StopSign}].strip({k - h * 10.f, k + h * 10.f}, -0.1f, 0.1f, 0.05f);
  }
  for (const auto& l : c.lights)
    g[{c.tileOf(xz(l.pole.pos)), Surface::Pole}].box(l.pole.pos, {0.1f, 0.1f}, l.pole.yaw, 0.f, 3.f, false);
}

void buildings(const CityLayout& c, Geometry& g) {
  for (const auto& b : c.buildings) {
    Vec3 base = at(b.centre, 0.f);
    // Relies on six facade surfaces following Facade0 in the enum without a break, and on a
    // palette that is not negative.
    g[{b.tile, Surface(int(Surface::Facade0) + b.palette % 6)}].box(base, b.half, b.yaw, 0.f, b.height);
    int floors = int(b.height / kFloor);
    // A 20 m building has 5 floors, so 4 bands 4 m apart; a 60 m one has 17 floors but is capped
    // at 5 bands, 10 m apart. Below two floors there are none.
    int bands = std::min(floors - 1, kMaxBands);
    if (bands <= 0) continue;
    // Bands spread over the height, so tall towers still read as many floors.
    float spacing = b.height / float(bands + 1);
    for (int i = 1; i <= bands; ++i) {
      float y = spacing * float(i);
      // Bands stand 6 cm outside the facade, so the two surfaces do not coincide.
      g[{b.tile, Surface::Window}].box(base, b.half + 0.06f, b.yaw, y - 0.7f, y + 0.7f, false);
    }
  }
}

// The hills round the land: a steep green bank, then a higher ridge set back,
// in pieces of about a tile so that each piece is drawn with the tile it faces.
void edgeHills(const CityLayout& c, Geometry& g) {
  for (const CityEdge::Block& b : CityEdge::blocks(c)) {
    const bool alongZ = b.half.y > b.half.x;
    const float length = 2.f * (alongZ ? b.half.y : b.half.x);
    const int pieces = std::max(1, int(std::ceil(length / c.tileSize)));
    const float piece = length / float(pieces);
    for (int i = 0; i < pieces; ++i) {
      const float off = -0.5f * length + piece * (float(i) + 0.5f);
      const Vec3 base = b.base + (alongZ ? Vec3(0.f, 0.f, off) : Vec3(off, 0.f, 0.f));
      const Vec2 half = alongZ ? Vec2(b.half.x, piece * 0.5f) : Vec2(piece * 0.5f, b.half.y);
      const int t = c.tileOf(xz(base));
      g[{t, Surface::Grass}].box(base, half, 0.f, c.coast.waterLevel - 1.f, b.height);
      // The ridge behind, set back from the bank's face.
      const Vec2 inward = alongZ ? Vec2(1.f, 0.f) : Vec2(0.f, base.z < 0.f ? 1.f : -1.f);
      const float back = 80.f;
      const Vec2 ridgeHalf = alongZ ? Vec2(b.half.x - back * 0.5f, half.y) : Vec2(half.x, b.half.y - back * 0.5f);
      const Vec3 ridge = base - Vec3(inward.x, 0.f, inward.y) * (back * 0.5f);
      g[{t, Surface::Foliage}].box(ridge, ridgeHalf, 0.f, b.height, b.height * 1.9f);
    }
  }
}

}  // namespace

std::map<std::pair<int, Surface>, GeometryBuilder> buildCityGeometry(const CityLayout& c) {
  Geometry g;
  landAndSea(c, g);
  roads(c, g);
  parks(c, g);
  garage(c, g);
  stops(c, g);
  buildings(c, g);
  edgeHills(c, g);
  return g;
}

}  // namespace content
