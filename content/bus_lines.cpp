// Bus lines: each is planned as a few anchor points and driven between them
// along the waypoint graph, so a bus can follow every line link by link.
#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "content/city_layout.hpp"

namespace content {
namespace {

constexpr float kLeftCost = 60.f, kRightCost = 30.f;  // metres a turn is worth avoiding

Vec2 xz(const Vec3& p) { return {p.x, p.z}; }

// Shortest path avoiding `banned` waypoints (except `from`).
std::vector<int> searchPath(const CityLayout& c, int from, int to, const std::vector<char>& banned) {
  // Dijkstra's search over at most three links per waypoint: straight on, left and right. The cost
  // is distance plus turn penalties, so the result is the cheapest path rather than strictly the
  // shortest.
  const size_t n = c.waypoints.size();
  std::vector<float> dist(n, std::numeric_limits<float>::infinity());
  std::vector<int> prev(n, -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[from] = 0.f;
  open.push({0.f, from});
  while (!open.empty()) {
    auto [d, u] = open.top();
    open.pop();
    // A waypoint is pushed again whenever a cheaper way to it is found; its older, dearer entries
    // surface later and are dropped here.
    if (d > dist[u]) continue;
    // No link has a negative cost, so the first time `to` leaves the queue its cost is final.
    if (u == to) break;
    const LaneWaypoint& w = c.waypoints[u];
    const int links[3] = {w.next, w.left, w.right};
    const float extra[3] = {0.f, kLeftCost, kRightCost};
    for (int k = 0; k < 3; ++k) {
      int v = links[k];
      // An empty `banned` bans nothing. Only link ends are tested, which is why a leg may start on
      // a waypoint the previous leg has already banned.
      if (v < 0 || (!banned.empty() && banned[v])) continue;
      // A 10 m left link counts as 70, so a way round of up to 70 m without turns is preferred to
      // it.
      float nd = d + distanceXZ(w.pos, c.waypoints[v].pos) + extra[k];
      if (nd < dist[v]) dist[v] = nd, prev[v] = u, open.push({nd, v});
    }
  }
  // When `from` equals `to`, the result is that single waypoint; an empty result means there is no
  // route.
  if (from != to && prev[to] < 0) return {};
  std::vector<int> path;
  for (int v = to; v >= 0; v = v == from ? -1 : prev[v]) path.push_back(v);
  std::reverse(path.begin(), path.end());
  return path;
}

// The waypoint nearest to p whose heading agrees with `dir` (stops only if asked).
int snap(const CityLayout& c, Vec2 p, Vec2 dir, bool stopsOnly) {
  int best = -1;
  float bestScore = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < c.waypoints.size(); ++i) {
    const LaneWaypoint& w = c.waypoints[i];
    if (w.lane < 0 || (stopsOnly && w.stop < 0)) continue;
    float score = glm::length(xz(w.pos) - p);
    // A wrong heading is penalised, not excluded. A waypoint 10 m away facing the wrong way scores
    // 2010 and loses to one 50 m away facing the right way, yet it still wins if nothing better
    // exists. For unit headings, 0.3 allows about 72 degrees of difference.
    if (glm::dot(w.heading, dir) < 0.3f) score += 2000.f;
    if (score < bestScore) bestScore = score, best = int(i);
  }
  return best;
}

struct LinePlan {
  const char* name;
  LineKind type;
  LineLevel level;
  // Points are x and z in driving order. At least two are needed, and neighbours must differ,
  // because the direction between them chooses the lane to snap to.
  std::vector<Vec2> anchors;
};

std::vector<LinePlan> plans() {
  using K = LineKind;
  using L = LineLevel;
  return {
      {"1 Crosstown", K::municipal, L::easy, {{-2050, -300}, {1500, -300}, {1560, 600}, {1560, 1380}}},
      {"2 Third Avenue", K::municipal, L::easy, {{240, -1950}, {240, 2200}}},
      {"3 Union", K::municipal, L::medium, {{1700, 560}, {-1420, 560}, {-1420, -1900}}},
      {"4 School Run", K::municipal, L::medium, {{-2050, 850}, {1060, 850}, {1060, -1900}}},
      {"5 Tech Campus", K::municipal, L::medium, {{-580, 2200}, {-580, -1620}, {800, -1620}, {800, 500}}},
      {"6 Downtown", K::municipal, L::hard,
       {{-1800, 1420}, {-300, 1420}, {-300, -40}, {1500, -40}, {1560, -300}, {240, -300}, {240, -1600}}},
      {"7 Old Town", K::municipal, L::hard,
       {{1000, 2000}, {-1420, 2000}, {-1420, -300}, {-580, -300}, {-580, -1620}, {-1800, -1620}}},
      {"10 West Coast", K::inter_municipal, L::easy, {{-2150, -1900}, {-2150, 2150}, {200, 2290}}},
      {"11 South Shore", K::inter_municipal, L::easy, {{-2000, -2040}, {1600, -2040}, {1830, -1000}}},
      {"12 Harbour", K::inter_municipal, L::medium, {{1790, 2100}, {1800, -1800}, {-500, -2040}}},
      {"13 Park Avenue", K::inter_municipal, L::medium, {{-2150, -1500}, {-2100, -1180}, {1700, -1180}, {1810, -300}}},
      {"14 Union Express", K::inter_municipal, L::medium, {{-2100, 560}, {1700, 560}, {1800, -700}, {240, -600}}},
      {"15 Lakeside", K::inter_municipal, L::hard,
       {{-2100, 1420}, {1060, 1420}, {1060, -1180}, {-1420, -1180}, {-1420, -2000}, {0, -2040}}},
      {"16 Grand Tour", K::inter_municipal, L::hard,
       {{-1820, -1950}, {-1820, 2200}, {1000, 2290}, {1800, 500}, {240, 560}}},
  };
}

engine::Color lineColor(size_t i, size_t n) {
  float h = float(i) / float(n) * 6.f;
  float x = 1.f - std::fabs(std::fmod(h, 2.f) - 1.f);
  engine::Color c{0.f, 0.f, 0.f, 1.f};
  switch (int(h)) {
    case 0: c = {1, x, 0, 1}; break;
    case 1: c = {x, 1, 0, 1}; break;
    case 2: c = {0, 1, x, 1}; break;
    case 3: c = {0, x, 1, 1}; break;
    case 4: c = {x, 0, 1, 1}; break;
    default: c = {1, 0, x, 1}; break;
  }
  return c;
}

}  // namespace

std::vector<int> drivePath(const CityLayout& c, int from, int to) {
  // searchPath indexes its arrays without checking, so bad indices are turned away here and give
  // the same empty result as an unreachable goal.
  if (from < 0 || to < 0 || size_t(from) >= c.waypoints.size() || size_t(to) >= c.waypoints.size()) return {};
  return searchPath(c, from, to, {});
}

void planBusLines(CityLayout& c) {
  c.lines.clear();
  auto all = plans();
  for (size_t li = 0; li < all.size(); ++li) {
    const LinePlan& p = all[li];
    BusLineRoute line;
    line.name = p.name;
    line.type = p.type;
    line.difficulty = p.level;
    line.color = lineColor(li, all.size());
    const size_t n = p.anchors.size();
    std::vector<int> points;
    for (size_t i = 0; i < n; ++i) {
      // Each anchor faces the next one; the last has no next and keeps the direction of arrival.
      // Only the two ends have to be stops.
      Vec2 dir = i + 1 < n ? p.anchors[i + 1] - p.anchors[i] : p.anchors[i] - p.anchors[i - 1];
      points.push_back(snap(c, p.anchors[i], glm::normalize(dir), i == 0 || i + 1 == n));
    }
    // Shared by all legs of one line, so a later leg cannot drive over a waypoint the line has
    // already used. It starts afresh for the next line.
    std::vector<char> banned(c.waypoints.size(), 0);
    bool ok = true;
    for (size_t i = 0; i + 1 < points.size() && ok; ++i) {
      auto leg = searchPath(c, points[i], points[i + 1], banned);
      if (leg.empty()) {
        ok = false;
        break;
      }
      // Every leg after the first begins on the waypoint where the previous one ended, so that one
      // is skipped to avoid storing it twice.
      for (size_t k = line.waypoints.empty() ? 0 : 1; k < leg.size(); ++k) {
        line.waypoints.push_back(leg[k]);
        banned[leg[k]] = 1;
      }
    }
    // A line that cannot be driven is not shipped; the tests name it.
    if (!ok) line.waypoints.clear();
    // A failed line is still added, with its name and colour but no waypoints, so positions in
    // c.lines keep matching plans().
    c.lines.push_back(std::move(line));
  }
}

}  // namespace content
