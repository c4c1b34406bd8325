// Bus stops beside the kerb along the bus roads, and traffic lights at the
// crossings of two avenues.
#include <algorithm>
#include <cmath>
#include <set>

#include "content/city_layout.hpp"
#include "content/layout_random.hpp"

namespace content {
namespace {

constexpr float kStopSpacing = 540.f;  // along a bus road, per direction
// Length is still counted on such an edge, so the stop moves on to the next edge that is long
// enough.
constexpr float kMinStopEdge = 110.f;  // shorter edges get no stop
// An upper limit; a short lane gets a shorter area.
constexpr float kStoppingAreaLength = 36.f;  // in front of a traffic light

// Degrees clockwise from north: (0, 1) gives 0 and (1, 0) gives 90.
float yawOf(Vec2 d) { return glm::degrees(std::atan2(d.x, d.y)); }
// For a northbound (0, 1) this is (1, 0), east, which is the kerb side of a lane in right-hand
// traffic.
Vec2 rightOf(Vec2 d) { return {d.y, -d.x}; }
Vec3 at(Vec2 p, float y = 0.f) { return {p.x, y, p.y}; }
Vec2 xz(const Vec3& p) { return {p.x, p.z}; }

// Arc length of the point of `road` closest to p.
float arcOn(const Road& road, Vec2 p) {
  // Works on a copy so that a closed road can get its last segment, from the final point back to
  // the first.
  std::vector<Vec2> pts = road.centre;
  if (road.closed) pts.push_back(pts.front());
  float best = 1e30f, bestS = 0.f, s = 0.f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 d = pts[i + 1] - pts[i];
    float len = glm::length(d);
    // The clamp keeps the nearest point on the segment itself, and a segment of zero length counts
    // as its start point instead of dividing by zero.
    float t = len > 0 ? std::clamp(glm::dot(p - pts[i], d) / (len * len), 0.f, 1.f) : 0.f;
    float dist = glm::length(pts[i] + d * t - p);
    if (dist < best) best = dist, bestS = s + t * len;
    s += len;
  }
  return bestS;
}

// The name of a road crossing `lane`'s far junction, avenues first.
std::string crossName(const CityLayout& c, const Lane& lane) {
  const RoadEdge& e = c.edges[lane.edge];
  for (int end = 0; end < 2; ++end) {
    // The first round looks at the end the lane runs towards, the second at the end it comes from.
    // If neither has another road, the lane's own road gives the name.
    int node = (lane.forward == (end == 0)) ? e.b : e.a;
    std::string best;
    int bestRank = -1;
    for (int ei : c.junctions[node].edges) {
      const Road& r = c.roads[c.edges[ei].road];
      if (c.edges[ei].road == e.road) continue;
      int rank = r.kind == RoadKind::Avenue ? 2 : r.kind == RoadKind::Ring ? 1 : 0;
      // Avenue beats ring and ring beats street; between equals the first edge in the junction's
      // list wins.
      if (rank > bestRank) bestRank = rank, best = r.name;
    }
    if (!best.empty()) return best;
  }
  return c.roads[e.road].name;
}

// An exact diagonal counts as east or west.
std::string headingWord(Vec2 h) {
  if (std::fabs(h.x) >= std::fabs(h.y)) return h.x > 0 ? "E" : "W";
  return h.y > 0 ? "N" : "S";
}

struct Landmark {
  const char* name;
  Vec2 pos;
};
// The order matters: an earlier landmark claims its nearest stop, and a later one must choose
// among those left.
const Landmark kLandmarks[] = {
    {"Central_Station", {240, -300}}, {"City_Hall", {-580, 560}},     {"Fish_Market", {1760, -600}},
    {"Bus_Garage", {-1820, -742}},    {"Central_Park", {-20, 560}},  {"Old_Quay", {1790, 1420}},
    {"Stadium_North", {-1420, 2000}}, {"Tech_Campus", {800, -1620}}, {"Hill_Park", {-1620, 1720}},
};

void addStop(CityLayout& c, int laneIndex, LayoutRandom& rng) {
  const Lane& lane = c.lanes[laneIndex];
  const Road& road = c.roads[c.edges[lane.edge].road];
  const int n = int(lane.waypoints.size());
  // With fewer than seven waypoints the clamp below would have its lower bound above its upper
  // one, which std::clamp does not allow.
  if (n < 7) return;
  // About 60 % along the lane, with at least three waypoints before and after. Twenty waypoints
  // give round(11.4) = 11; seven give 4, clamped to 3.
  int k = std::clamp(int(std::lround(0.6 * (n - 1))), 3, n - 4);
  int wp = lane.waypoints[k];
  if (c.waypoints[wp].stop >= 0) return;
  LaneWaypoint& w = c.waypoints[wp];
  Vec2 h = w.heading, r = rightOf(h), p = xz(w.pos);
  // From the lane's line to the road's edge: 5 - 2.2 = 2.8 m on a street, 3.4 m on an avenue.
  float toKerb = road.halfWidth - road.laneOffset;
  BusStopSite s;
  s.waypoint = wp;
  s.stop = Pose{at(p + r * (toKerb + 2.2f)), yawOf(-r)};
  s.spawn = Pose{w.pos, yawOf(h)};
  // Spans from 3 m on the road side of the lane's line to 5 m past the kerb, and 18 m both ways
  // along it, so the passenger points below fall inside.
  s.passengerVolume = Box{at(p + r * (toKerb * 0.5f + 1.f), 2.f), {toKerb * 0.5f + 4.f, 2.f, 18.f}, yawOf(h)};
  int count = 1 + rng.range(0, 4);
  for (int i = 0; i < count; ++i) {
    // Places are 2 m apart, and the jitter of at most 0.4 m each leaves neighbours at least 1.2 m
    // of room.
    float along = -3.f + 2.f * float(i) + rng.range(-0.4f, 0.4f);
    s.passengerPoints.push_back(Pose{at(p + r * (toKerb + 3.2f) + h * along), yawOf(-r)});
  }
  s.signPos = s.stop.pos + Vec3(0.f, 4.6f, 0.f);
  // Taken before the push, so it is the index the new stop is about to get.
  w.stop = int(c.stops.size());
  c.stops.push_back(std::move(s));
}

// Gives each stop a different name. An empty entry in names means the stop is still unnamed, which
// keeps the second pass off those taken by landmarks.
void nameStops(CityLayout& c) {
  std::set<std::string> used;
  std::vector<std::string> names(c.stops.size());
  // Landmarks take the nearest stop first, one each.
  for (const auto& lm : kLandmarks) {
    int best = -1;
    // A landmark with no unnamed stop within 300 m is left out.
    float bestD = 300.f;
    for (size_t i = 0; i < c.stops.size(); ++i) {
      float d = glm::length(xz(c.stops[i].stop.pos) - lm.pos);
      if (names[i].empty() && d < bestD) bestD = d, best = int(i);
    }
    if (best >= 0) names[best] = lm.name, used.insert(lm.name);
  }
  for (size_t i = 0; i < c.stops.size(); ++i) {
    if (!names[i].empty()) continue;
    const LaneWaypoint& w = c.waypoints[c.stops[i].waypoint];
    const Lane& lane = c.lanes[w.lane];
    std::string cross = crossName(c, lane);
    std::string own = c.roads[c.edges[lane.edge].road].name;
    // From short to long. A northbound stop on Fir St. before Pine St. tries "Pine St.", "N Pine
    // St.", "Fir St. / Pine St." and "N Fir St. / Pine St."; after that come "Pine St. 2", "Pine
    // St. 3" and so on.
    std::vector<std::string> tries{cross, headingWord(w.heading) + " " + cross, own + " / " + cross,
                                   headingWord(w.heading) + " " + own + " / " + cross};
    for (const auto& t : tries)
      if (!used.count(t)) {
        names[i] = t;
        break;
      }
    for (int k = 2; names[i].empty(); ++k)
      if (!used.count(cross + " " + std::to_string(k))) names[i] = cross + " " + std::to_string(k);
    used.insert(names[i]);
  }
  for (size_t i = 0; i < c.stops.size(); ++i) c.stops[i].name = names[i];
}

}  // namespace

void placeBusStops(CityLayout& c, uint32_t seed) {
  c.stops.clear();
  // Clears old marks as well, because addStop skips a waypoint that already has a stop.
  for (auto& w : c.waypoints) w.stop = -1;
  LayoutRandom rng(seed ^ 0x5107u);
  for (size_t ri = 0; ri < c.roads.size(); ++ri) {
    const Road& road = c.roads[ri];
    if (!road.busRoute) continue;
    std::vector<std::pair<float, int>> order;
    for (size_t ei = 0; ei < c.edges.size(); ++ei)
      if (c.edges[ei].road == int(ri)) {
        const auto& l = c.edges[ei].line;
        // Edges are stored in graph order, so they are sorted by where their middle point lies
        // along the road; the spacing below is only meaningful in that order.
        order.push_back({arcOn(road, l[l.size() / 2]), int(ei)});
      }
    std::sort(order.begin(), order.end());
    // Starting at half the spacing brings the first stop nearer the road's start. With edges of
    // 240, 280 and 300 m the sum goes 510, then 790: the second edge gets the stops and the count
    // restarts at 0.
    float since = kStopSpacing * 0.5f;
    for (auto [s, ei] : order) {
      const RoadEdge& e = c.edges[ei];
      since += e.length;
      if (since < kStopSpacing || e.length < kMinStopEdge) continue;
      addStop(c, e.laneAB, rng);
      addStop(c, e.laneBA, rng);
      since = 0.f;
    }
  }
  nameStops(c);
}

void placeTrafficLights(CityLayout& c) {
  c.lights.clear();
  for (size_t n = 0; n < c.junctions.size(); ++n) {
    Junction& j = c.junctions[n];
    std::set<int> avenues;
    for (int e : j.edges)
      if (c.roads[c.edges[e].road].kind == RoadKind::Avenue) avenues.insert(c.edges[e].road);
    // The set holds road indices, so the two edges of one avenue passing through count once; a
    // second, different avenue is needed.
    j.trafficLights = j.edges.size() >= 4 && avenues.size() >= 2;
    if (!j.trafficLights) continue;
    for (int e : j.edges) {
      const RoadEdge& ed = c.edges[e];
      // Picks the lane that runs into this junction, so its last waypoint below is where cars
      // wait.
      int lane = ed.b == int(n) ? ed.laneAB : ed.laneBA;
      const Road& road = c.roads[ed.road];
      const LaneWaypoint& last = c.waypoints[c.lanes[lane].waypoints.back()];
      Vec2 h = last.heading, p = xz(last.pos);
      TrafficLightSite t;
      t.junction = int(n);
      t.lane = lane;
      t.pole = Pose{at(p + rightOf(h) * (road.halfWidth - road.laneOffset + 1.2f)), yawOf(-h)};
      // Long enough that a car deciding only every 5 s still stops inside it, but
      // never reaching back into the junction behind.
      float laneLength = 0.f;
      const auto& ids = c.lanes[lane].waypoints;
      for (size_t k = 1; k < ids.size(); ++k) laneLength += distanceXZ(c.waypoints[ids[k - 1]].pos, c.waypoints[ids[k]].pos);
      // Half the lane less 3 m, between 6 and 18: a 30 m lane gives 12, an area 24 m long, and a
      // 60 m lane reaches the limit of 36 m.
      const float half = std::clamp(laneLength * 0.5f - 3.f, 6.f, kStoppingAreaLength * 0.5f);
      // Centred half a length back, so the front face lies at the lane's last waypoint.
      t.stoppingArea = Box{at(p - h * half, 1.5f), {2.5f, 1.5f, half}, yawOf(h)};
      // North–south approaches start red, east–west green, so a crossing runs in step.
      t.startStatus = std::fabs(h.y) > std::fabs(h.x) ? 0 : 1;
      c.lights.push_back(t);
    }
  }
}

}  // namespace content
