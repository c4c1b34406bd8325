// Roads → junctions → edges → lanes → waypoints with straight/left/right links.
#include <algorithm>
#include <cmath>
#include <map>

#include "content/city_layout.hpp"

namespace content {
namespace {

constexpr float kSpacing = 19.f;       // upper bound on waypoint spacing along a lane
constexpr float kMergeDist = 3.f;      // crossings closer than this are one junction
// Points inside a junction stay few: each has a volume, and a bus crossing the
// junction must not touch three other movements' points in a row, which reads
// as driving the wrong way.
constexpr float kConnectorSpacing = 32.f;
constexpr float kStubLength = 60.f;    // dangling road ends shorter than this are dropped

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 rightOf(Vec2 d) { return {d.y, -d.x}; }  // left-handed world seen from above

// The node number refers to CityLayout::junctions, so the two roads that meet at a crossing hold
// the same node, each with its own arc length.
struct Crossing {
  float s = 0.f;  // arc length along the road
  int node = -1;
};

// A closed road gets its first point again at the end, so the closing stretch is handled as an
// ordinary segment by all later steps.
std::vector<Vec2> roadPoints(const Road& r) {
  std::vector<Vec2> p = r.centre;
  if (r.closed && !p.empty()) p.push_back(p.front());
  return p;
}

std::vector<float> arcLengths(const std::vector<Vec2>& p) {
  std::vector<float> s(p.size(), 0.f);
  for (size_t i = 1; i < p.size(); ++i) s[i] = s[i - 1] + glm::length(p[i] - p[i - 1]);
  return s;
}

// Positions before the start or past the end give the end points, and a segment of zero length
// gives its far point instead of dividing by zero. The list must not be empty.
Vec2 pointAt(const std::vector<Vec2>& p, const std::vector<float>& s, float at) {
  if (at <= 0.f) return p.front();
  for (size_t i = 1; i < p.size(); ++i)
    if (at <= s[i]) {
      float len = s[i] - s[i - 1];
      return len > 0.f ? glm::mix(p[i - 1], p[i], (at - s[i - 1]) / len) : p[i];
    }
  return p.back();
}

// On a vertex this is the direction of the segment arriving there. Segments of zero length are
// passed over in favour of the next one, and the fixed direction at the end is used only if none
// is left.
Vec2 tangentAt(const std::vector<Vec2>& p, const std::vector<float>& s, float at) {
  for (size_t i = 1; i < p.size(); ++i)
    if (at <= s[i] || i + 1 == p.size()) {
      Vec2 d = p[i] - p[i - 1];
      float l = glm::length(d);
      if (l > 1e-6f) return d / l;
    }
  return {0.f, 1.f};
}

// Part of a polyline between two arc lengths.
std::vector<Vec2> slice(const std::vector<Vec2>& p, const std::vector<float>& s, float a, float b) {
  std::vector<Vec2> out{pointAt(p, s, a)};
  // Inner points within 1 cm of a cut are left out, because pointAt already supplies both ends and
  // a near duplicate would leave a segment without a usable direction.
  for (size_t i = 0; i < p.size(); ++i)
    if (s[i] > a + 0.01f && s[i] < b - 0.01f) out.push_back(p[i]);
  out.push_back(pointAt(p, s, b));
  return out;
}

// The first junction within reach wins, not the nearest, and it keeps its position. Junctions are
// only appended here, so node numbers already handed out stay valid.
int findOrAddNode(CityLayout& c, Vec2 p) {
  for (size_t i = 0; i < c.junctions.size(); ++i)
    if (glm::length(c.junctions[i].pos - p) < kMergeDist) return int(i);
  c.junctions.push_back({p, {}, 0.f, false});
  return int(c.junctions.size()) - 1;
}

void splitRoads(CityLayout& c) {
  std::vector<std::vector<Vec2>> pts;
  std::vector<std::vector<float>> arcs;
  for (auto& r : c.roads) {
    pts.push_back(roadPoints(r));
    arcs.push_back(arcLengths(pts.back()));
  }
  std::vector<std::vector<Crossing>> cross(c.roads.size());
  for (size_t ra = 0; ra < c.roads.size(); ++ra)
    for (size_t rb = ra + 1; rb < c.roads.size(); ++rb)
      for (size_t i = 0; i + 1 < pts[ra].size(); ++i)
        for (size_t j = 0; j + 1 < pts[rb].size(); ++j) {
          Vec2 p = pts[ra][i], r = pts[ra][i + 1] - p;
          Vec2 q = pts[rb][j], s = pts[rb][j + 1] - q;
          // Solves p + r·t = q + s·u. With p (0,0), r (10,0), q (4,-5), s (0,10): den is 100, t is
          // 40/100 = 0.4 and u is 50/100 = 0.5, so the roads cross at (4,0).
          float den = cross2(r, s);
          if (std::fabs(den) < 1e-6f) continue;  // parallel: never a crossing here
          float t = cross2(q - p, s) / den, u = cross2(q - p, r) / den;
          // The small margin lets a road that ends exactly on another still count as crossing it
          // despite rounding; the clamp then puts the point back on the segment. A crossing on a
          // shared vertex is found by both segments, but gets the same node each time.
          const float eps = 1e-4f;
          if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) continue;
          t = std::clamp(t, 0.f, 1.f);
          u = std::clamp(u, 0.f, 1.f);
          int n = findOrAddNode(c, p + r * t);
          cross[ra].push_back({arcs[ra][i] + t * glm::length(r), n});
          cross[rb].push_back({arcs[rb][j] + u * glm::length(s), n});
        }
  for (size_t ri = 0; ri < c.roads.size(); ++ri) {
    auto& cs = cross[ri];
    const auto& p = pts[ri];
    const auto& s = arcs[ri];
    const float total = s.back();
    // An open road's ends are nodes too, so its outer stretches become edges. An end within
    // kMergeDist of a crossing takes that crossing's node.
    if (!c.roads[ri].closed) {
      cs.push_back({0.f, findOrAddNode(c, p.front())});
      cs.push_back({total, findOrAddNode(c, p.back())});
    }
    std::sort(cs.begin(), cs.end(), [](const Crossing& a, const Crossing& b) { return a.s < b.s; });
    // Sorting by arc length comes first because unique removes only neighbours; it clears repeated
    // finds of one junction along the road.
    cs.erase(std::unique(cs.begin(), cs.end(), [](const Crossing& a, const Crossing& b) { return a.node == b.node; }),
             cs.end());
    auto addEdge = [&](std::vector<Vec2> line, int a, int b) {
      if (a == b || line.size() < 2) return;
      // The ends move to the junction's own position, since a merged node may lie up to kMergeDist
      // from where this road was cut and all edges there must share one point.
      line.front() = c.junctions[a].pos;
      line.back() = c.junctions[b].pos;
      RoadEdge e;
      e.road = int(ri);
      e.a = a;
      e.b = b;
      e.line = std::move(line);
      c.edges.push_back(std::move(e));
    };
    for (size_t k = 0; k + 1 < cs.size(); ++k) addEdge(slice(p, s, cs[k].s, cs[k + 1].s), cs[k].node, cs[k + 1].node);
    // The stretch over the seam joins the tail to the head. On a 400 m ring crossed at 50 and 250,
    // the loop above gives 50 to 250 and this gives 250 to 400 plus 0 to 50. The head's first
    // point repeats the seam, so it is skipped.
    if (c.roads[ri].closed && cs.size() >= 2) {
      auto wrap = slice(p, s, cs.back().s, total);
      auto head = slice(p, s, 0.f, cs.front().s);
      wrap.insert(wrap.end(), head.begin() + 1, head.end());
      addEdge(std::move(wrap), cs.back().node, cs.front().node);
    }
  }
}

float polyLength(const std::vector<Vec2>& l) { return arcLengths(l).back(); }

// Junctions refer to edges by index, so this must run again after an edge is erased or joined
// before those lists are used.
void rebuildIncidence(CityLayout& c) {
  for (auto& j : c.junctions) j.edges.clear();
  for (size_t i = 0; i < c.edges.size(); ++i) {
    c.edges[i].length = polyLength(c.edges[i].line);
    c.junctions[c.edges[i].a].edges.push_back(int(i));
    c.junctions[c.edges[i].b].edges.push_back(int(i));
  }
}

// Drops short dangling ends (roads drawn past the road they end on) and joins
// the two halves of a road that no other road crosses at a point.
void tidy(CityLayout& c) {
  // Each pass makes at most one change and starts over, because an erase shifts the edge indices
  // the junctions hold. Every change removes an edge, so the loop ends. Stubs go first: dropping
  // one can leave a junction with two halves of one road, which are then joined.
  for (bool changed = true; changed;) {
    changed = false;
    rebuildIncidence(c);
    for (size_t i = 0; i < c.edges.size(); ++i) {
      auto& e = c.edges[i];
      bool dangling = c.junctions[e.a].edges.size() == 1 || c.junctions[e.b].edges.size() == 1;
      if (dangling && e.length < kStubLength) {
        c.edges.erase(c.edges.begin() + long(i));
        changed = true;
        break;
      }
    }
    if (changed) continue;
    for (size_t n = 0; n < c.junctions.size(); ++n) {
      auto& j = c.junctions[n];
      if (j.edges.size() != 2) continue;
      RoadEdge& e1 = c.edges[j.edges[0]];
      RoadEdge& e2 = c.edges[j.edges[1]];
      if (e1.road != e2.road || j.edges[0] == j.edges[1]) continue;
      // Orient e1 to end at n and e2 to start at n, then join.
      std::vector<Vec2> l1 = e1.line, l2 = e2.line;
      int a = e1.a, b = e2.b;
      // If the edge is stored the other way round, its points are reversed and its far end is the
      // other node; the result runs from a through n to b.
      if (e1.b != int(n)) std::reverse(l1.begin(), l1.end()), a = e1.b;
      if (e2.a != int(n)) std::reverse(l2.begin(), l2.end()), b = e2.a;
      if (a == b) continue;  // a loop of one road: keep the node
      l1.insert(l1.end(), l2.begin() + 1, l2.end());
      e1.line = std::move(l1);
      e1.a = a;
      e1.b = b;
      // The erase comes last because e2 refers into this vector and the edges behind it move down.
      c.edges.erase(c.edges.begin() + j.edges[1]);
      changed = true;
      break;
    }
  }
  // Compact the junction list to the ones still in use.
  std::vector<int> remap(c.junctions.size(), -1);
  std::vector<Junction> kept;
  // The last pass changed nothing, so the edge lists are current and an empty one marks a junction
  // left behind by a dropped stub or a join.
  for (size_t n = 0; n < c.junctions.size(); ++n)
    if (!c.junctions[n].edges.empty()) {
      remap[n] = int(kept.size());
      kept.push_back(c.junctions[n]);
    }
  c.junctions = std::move(kept);
  // Edges take their new junction numbers before rebuildIncidence uses them as indices.
  for (auto& e : c.edges) e.a = remap[e.a], e.b = remap[e.b];
  rebuildIncidence(c);
}

// Sets how far lanes stop short of each junction, then lays two lanes per edge. With three or more
// edges and a widest half width of 6, the setback is 10 m; a dead end has none.
void layLanes(CityLayout& c) {
  for (auto& j : c.junctions) {
    float w = 0.f;
    for (int e : j.edges) w = std::max(w, c.roads[c.edges[e].road].halfWidth);
    j.setback = j.edges.size() >= 3 ? w + 4.f : (j.edges.size() == 2 ? 5.f : 0.f);
  }
  for (size_t ei = 0; ei < c.edges.size(); ++ei) {
    auto& e = c.edges[ei];
    const Road& road = c.roads[e.road];
    for (int dir = 0; dir < 2; ++dir) {
      std::vector<Vec2> line = e.line;
      // Reversing the line makes rightOf point to the opposite side, so each direction drives on
      // its own right.
      if (dir == 1) std::reverse(line.begin(), line.end());
      auto s = arcLengths(line);
      float s0 = c.junctions[dir == 0 ? e.a : e.b].setback;
      float s1 = s.back() - c.junctions[dir == 0 ? e.b : e.a].setback;
      Lane lane;
      lane.edge = int(ei);
      lane.forward = dir == 0;
      // With 100 m between the setbacks, 100/19 rounds up to 6 steps of 16.7 m and 7 waypoints.
      // The minimum of 1 keeps the division below defined and gives every lane a first and a last
      // waypoint.
      int n = std::max(1, int(std::ceil((s1 - s0) / kSpacing)));
      for (int i = 0; i <= n; ++i) {
        float at = s0 + (s1 - s0) * float(i) / float(n);
        Vec2 t = tangentAt(line, s, at);
        Vec2 p = pointAt(line, s, at) + rightOf(t) * road.laneOffset;
        LaneWaypoint w;
        w.pos = {p.x, 0.f, p.y};
        w.heading = t;
        w.lane = int(c.lanes.size());
        // The new waypoint's index is the current size because it is pushed just below. The lane's
        // last waypoint gets its links later, in linkJunctions.
        if (!lane.waypoints.empty()) c.waypoints[lane.waypoints.back()].next = int(c.waypoints.size());
        lane.waypoints.push_back(int(c.waypoints.size()));
        c.waypoints.push_back(w);
      }
      (dir == 0 ? e.laneAB : e.laneBA) = int(c.lanes.size());
      c.lanes.push_back(std::move(lane));
    }
  }
}

Vec2 xz(const Vec3& p) { return {p.x, p.z}; }

// Waypoints along the curve between an arriving and a leaving lane end.
int connect(CityLayout& c, int from, int to) {
  Vec2 p0 = xz(c.waypoints[from].pos), p2 = xz(c.waypoints[to].pos);
  Vec2 h0 = c.waypoints[from].heading, h2 = c.waypoints[to].heading;
  Vec2 ctrl = (p0 + p2) * 0.5f;
  float den = cross2(h0, h2);
  // The control point is where the two heading lines meet, if they differ by more than about 11.5
  // degrees and meet ahead of p0; otherwise the midpoint makes a straight line. From (0,0) heading
  // (0,1) to (10,10) heading (1,0), t is 10 and the control point (0,10).
  if (std::fabs(den) > 0.2f) {
    float t = cross2(p2 - p0, h2) / den;
    if (t > 0.f) ctrl = p0 + h0 * t;
  }
  auto at = [&](float t) { return (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * ctrl + t * t * p2; };
  float len = 0.f;
  for (int i = 0; i < 16; ++i) len += glm::length(at(float(i + 1) / 16.f) - at(float(i) / 16.f));
  // A 30 m curve gets no points between, so the caller links straight to the target; a 40 m curve
  // gets one.
  int mids = std::max(0, int(std::ceil(len / kConnectorSpacing)) - 1);
  int first = to, prev = -1;
  for (int k = 1; k <= mids; ++k) {
    float t = float(k) / float(mids + 1);
    Vec2 p = at(t);
    Vec2 d = 2 * (1 - t) * (ctrl - p0) + 2 * t * (p2 - ctrl);
    LaneWaypoint w;
    w.pos = {p.x, 0.f, p.y};
    w.heading = glm::length(d) > 1e-6f ? glm::normalize(d) : h0;
    int id = int(c.waypoints.size());
    c.waypoints.push_back(w);
    if (prev >= 0) c.waypoints[prev].next = id;
    else first = id;
    prev = id;
  }
  if (prev >= 0) c.waypoints[prev].next = to;
  return first;
}

void linkJunctions(CityLayout& c) {
  for (size_t n = 0; n < c.junctions.size(); ++n) {
    std::vector<int> in, out;
    for (int e : c.junctions[n].edges) {
      const auto& ed = c.edges[e];
      // An edge's AB lane arrives at b and leaves from a, and its BA lane does the reverse.
      if (ed.b == int(n)) in.push_back(ed.laneAB), out.push_back(ed.laneBA);
      if (ed.a == int(n)) in.push_back(ed.laneBA), out.push_back(ed.laneAB);
    }
    for (int li : in) {
      int last = c.lanes[li].waypoints.back();
      Vec2 hin = c.waypoints[last].heading;
      // Best leaving lane per turn kind: closest to the turn's ideal angle.
      std::array<int, 3> best{-1, -1, -1};
      std::array<float, 3> score{1e9f, 1e9f, 1e9f};
      for (int lo : out) {
        if (c.lanes[lo].edge == c.lanes[li].edge) continue;  // no U-turns at junctions
        Vec2 hout = c.waypoints[c.lanes[lo].waypoints.front()].heading;
        // Positive angles are left turns: arriving along (0,1) and leaving along (-1,0) gives +90.
        float ang = glm::degrees(std::atan2(cross2(hin, hout), glm::dot(hin, hout)));
        int kind;
        float ideal;
        if (std::fabs(ang) <= 35.f) kind = 0, ideal = 0.f;
        else if (ang > 0.f && ang < 150.f) kind = 1, ideal = 90.f;
        else if (ang < 0.f && ang > -150.f) kind = 2, ideal = -90.f;
        else continue;
        // Of two left turns at 60 and 100 degrees, the deviations are 30 and 10, so the second is
        // kept. On a tie the earlier lane stays.
        float sc = std::fabs(ang - ideal);
        if (sc < score[kind]) score[kind] = sc, best[kind] = lo;
      }
      if (best[0] < 0 && best[1] < 0 && best[2] < 0) {
        // A dead end: turn round onto the other direction of the same road.
        for (int lo : out)
          if (c.lanes[lo].edge == c.lanes[li].edge) best[0] = lo;
      }
      for (int k = 0; k < 3; ++k) {
        if (best[k] < 0) continue;
        int target = connect(c, last, c.lanes[best[k]].waypoints.front());
        // This reference is taken only after connect has run, because connect appends waypoints
        // and may move the whole vector.
        auto& w = c.waypoints[last];
        (k == 0 ? w.next : k == 1 ? w.left : w.right) = target;
      }
    }
  }
}

}  // namespace

float distanceXZ(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Uses the same numbers as the turn kinds in linkJunctions: 0 next, 1 left, 2 right, and -1 when
// there is no link.
int linkKind(const LaneWaypoint& from, int to) {
  if (to < 0) return -1;
  if (from.next == to) return 0;
  if (from.left == to) return 1;
  if (from.right == to) return 2;
  return -1;
}

// Rebuilds everything from the roads, so it can be run again after they change. The order is
// fixed: setbacks depend on the edge counts tidy leaves behind, and junction links need the
// finished lanes of all edges.
void buildRoadGraph(CityLayout& c) {
  c.junctions.clear();
  c.edges.clear();
  c.lanes.clear();
  c.waypoints.clear();
  splitRoads(c);
  tidy(c);
  layLanes(c);
  linkJunctions(c);
}

}  // namespace content
