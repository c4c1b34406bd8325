// Building lots: a jittered grid over the land, kept off roads, pavements,
// parks, the garage and the quay. Taller towards the centre.
#include <algorithm>
#include <cmath>

#include "content/city_layout.hpp"
#include "content/layout_random.hpp"

namespace content {
namespace {

constexpr float kLot = 40.f;       // grid step of the lots
constexpr float kPavement = 6.f;   // clear strip beyond the kerb
constexpr float kCell = 50.f;      // road lookup grid

// Lookup from map cell to nearby road segments. A segment is listed in all cells touched by its
// bounding box grown by its clearance plus 40 m, so a query needs to read one cell. That holds for
// radii up to 40 m; the largest building here needs about 24.
struct SegmentGrid {
  struct Seg {
    Vec2 a, b;
    float clear;
  };
  std::vector<Seg> segs;
  std::vector<std::vector<int>> cells;
  int nx = 0, nz = 0;

  explicit SegmentGrid(const CityLayout& c) {
    nx = int((MapFrame::maxX() - MapFrame::minX()) / kCell) + 1;
    nz = int((MapFrame::maxZ() - MapFrame::minZ()) / kCell) + 1;
    cells.resize(size_t(nx) * size_t(nz));
    for (const auto& e : c.edges) {
      float clear = c.roads[e.road].halfWidth + kPavement;
      for (size_t i = 0; i + 1 < e.line.size(); ++i) {
        int id = int(segs.size());
        segs.push_back({e.line[i], e.line[i + 1], clear});
        Vec2 lo = glm::min(e.line[i], e.line[i + 1]) - clear - 40.f;
        Vec2 hi = glm::max(e.line[i], e.line[i + 1]) + clear + 40.f;
        for (int z = cz(lo.y); z <= cz(hi.y); ++z)
          for (int x = cx(lo.x); x <= cx(hi.x); ++x) cells[size_t(z) * nx + x].push_back(id);
      }
    }
  }
  // Points off the map fall into the border cells. Inserting and querying use the same clamp, so
  // they agree.
  int cx(float x) const { return std::clamp(int((x - MapFrame::minX()) / kCell), 0, nx - 1); }
  int cz(float z) const { return std::clamp(int((z - MapFrame::minZ()) / kCell), 0, nz - 1); }
  // Is a circle of radius r at p clear of every road and its pavement?
  bool clear(Vec2 p, float r) const {
    for (int id : cells[size_t(cz(p.y)) * nx + cx(p.x)]) {
      const Seg& s = segs[id];
      Vec2 d = s.b - s.a;
      float len2 = glm::dot(d, d);
      // Nearest point on the segment, limited to its ends; a zero-length segment falls back to
      // point a.
      float t = len2 > 0 ? std::clamp(glm::dot(p - s.a, d) / len2, 0.f, 1.f) : 0.f;
      if (glm::length(s.a + d * t - p) < r + s.clear) return false;
    }
    return true;
  }
};

bool inRect(const Rect& r, Vec2 p, float margin) {
  return p.x > r.min.x - margin && p.x < r.max.x + margin && p.y > r.min.y - margin && p.y < r.max.y + margin;
}

}  // namespace

// Needs the edges, parks, garage, coast and tile grid filled in first. Replaces both the buildings
// and the park trees, so calling it again does not add duplicates.
void placeBuildings(CityLayout& c, uint32_t seed) {
  c.buildings.clear();
  SegmentGrid grid(c);
  LayoutRandom rng(seed ^ 0xB111u);
  const Vec2 centre{0.f, 0.f};
  for (float z = MapFrame::minZ() + 60.f; z < MapFrame::maxZ() - 60.f; z += kLot)
    for (float x = MapFrame::minX() + 60.f; x < MapFrame::maxX() - 60.f; x += kLot) {
      // Five random values are drawn per lot before any test, but height and palette only for
      // accepted lots. Changing a road or a test therefore alters the lots that follow, and the
      // trees too.
      Vec2 p{x + rng.range(-4.f, 4.f), z + rng.range(-4.f, 4.f)};
      Vec2 half{rng.range(8.f, 17.f), rng.range(8.f, 17.f)};
      bool skip = rng.unit() < 0.12f;  // yards and gaps
      // Half the diagonal, so the circle covers the whole footprint: halves of 8 and 15 give 17.
      float r = glm::length(half);
      if (skip || p.x > c.coast.x(p.y) - 60.f - r) continue;
      bool blocked = inRect(c.garage.area, p, r);
      for (const auto& pk : c.parks) blocked = blocked || inRect(pk.area, p, r);
      if (blocked || !grid.clear(p, r)) continue;
      float d = glm::length(p - centre);
      Building b;
      b.centre = p;
      b.half = half;
      // A bell curve over distance plus up to 10 m of variation: the base is 63 m at the centre,
      // about 28 m at 1 km, and close to 8 m far out.
      b.height = 8.f + 55.f * std::exp(-(d / 1000.f) * (d / 1000.f)) + rng.range(0.f, 10.f);
      b.palette = rng.range(0, 6);
      b.tile = c.tileOf(p);
      c.buildings.push_back(b);
    }
  // Trees in the parks, on a loose grid.
  for (auto& pk : c.parks) {
    pk.trees.clear();
    // The 10 m margin exceeds the 8 m jitter, so trees stay at least 2 m inside the park.
    for (float z = pk.area.min.y + 10.f; z < pk.area.max.y - 10.f; z += 26.f)
      for (float x = pk.area.min.x + 10.f; x < pk.area.max.x - 10.f; x += 26.f)
        if (rng.unit() < 0.7f) pk.trees.push_back({x + rng.range(-8.f, 8.f), 0.f, z + rng.range(-8.f, 8.f)});
  }
}

}  // namespace content
