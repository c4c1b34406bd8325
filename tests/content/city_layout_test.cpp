/*
 * Checks the generated city as plain data, before any scene is built from it. Most tests read one
 * shared layout and follow its indices from lanes, stops, lines and lights to waypoints, edges and
 * junctions. They cover the links of the road graph, the side and spacing of lanes, the placing of
 * stops, buildings and lights, and the map bounds. Two tests build their own data: a three-road
 * plan with countable results, and two full cities compared for equality. Ground positions held as
 * Vec2 carry world z in y.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "content/city_layout.hpp"

using namespace content;

namespace {

// Built on first use and then shared by the tests, which saves repeating the generation. It is
// const, so no test can disturb another.
const CityLayout& city() {
  static const CityLayout c = buildCityLayout();
  return c;
}

// Collects the onward links that exist. A negative index means there is no link in that direction.
std::vector<int> links(const LaneWaypoint& w) {
  std::vector<int> out;
  for (int l : {w.next, w.left, w.right})
    if (l >= 0) out.push_back(l);
  return out;
}

// Counts the waypoints found by a depth-first search from waypoint 0, which must exist. With
// reverse set, links are walked backwards: a link 3 -> 5 is stored as 5 -> 3, so the count is of
// waypoints that can get to 0.
size_t reachable(const CityLayout& c, bool reverse) {
  std::vector<std::vector<int>> adj(c.waypoints.size());
  for (size_t i = 0; i < c.waypoints.size(); ++i)
    for (int l : links(c.waypoints[i])) (reverse ? adj[l] : adj[i]).push_back(reverse ? int(i) : l);
  std::vector<char> seen(c.waypoints.size(), 0);
  std::vector<int> todo{0};
  seen[0] = 1;
  size_t count = 1;
  while (!todo.empty()) {
    int u = todo.back();
    todo.pop_back();
    for (int v : adj[u])
      if (!seen[v]) seen[v] = 1, ++count, todo.push_back(v);
  }
  return count;
}

// Positive when b points to the left of a, negative when to the right. Heading north (0, 1) with
// an offset to the east (1, 0) gives 0 * 0 - 1 * 1 = -1, so east is on the right.
float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

TEST(CityGraph, EveryWaypointHasAnOnwardLinkAndTheGraphIsStronglyConnected) {
  const auto& c = city();
  ASSERT_GT(c.waypoints.size(), 1000u);
  for (size_t i = 0; i < c.waypoints.size(); ++i) {
    const auto& w = c.waypoints[i];
    auto l = links(w);
    ASSERT_FALSE(l.empty()) << "waypoint " << i << " is a dead end";
    for (int to : l) {
      // Asserted rather than expected, because the index is used on the next line.
      ASSERT_LT(size_t(to), c.waypoints.size());
      float d = distanceXZ(w.pos, c.waypoints[to].pos);
      EXPECT_GT(d, 2.f) << i << " -> " << to;
      EXPECT_LT(d, 30.f) << i << " -> " << to;
    }
  }
  // Every waypoint can be reached from every other: route searches always succeed.
  EXPECT_EQ(reachable(c, false), c.waypoints.size());
  // The forward search shows that 0 leads everywhere, and this one that everywhere leads to 0.
  // Together they give a path between any two waypoints, by way of 0.
  EXPECT_EQ(reachable(c, true), c.waypoints.size());
}

TEST(CityGraph, LanesKeepTheirSpacingAndDriveOnTheRight) {
  const auto& c = city();
  for (const auto& lane : c.lanes) {
    const RoadEdge& e = c.edges[lane.edge];
    const Road& road = c.roads[e.road];
    for (size_t k = 0; k + 1 < lane.waypoints.size(); ++k) {
      const auto& a = c.waypoints[lane.waypoints[k]];
      const auto& b = c.waypoints[lane.waypoints[k + 1]];
      EXPECT_EQ(a.next, lane.waypoints[k + 1]);
      float d = distanceXZ(a.pos, b.pos);
      EXPECT_GE(d, 9.f) << road.name;
      EXPECT_LE(d, 20.f) << road.name;
    }
    // The lane lies to the right of the centre line when looking along it.
    const auto& w = c.waypoints[lane.waypoints[lane.waypoints.size() / 2]];
    // Finds the nearest vertex of the centre line, not the nearest point on a segment. That is
    // enough for the side test: the part of the offset that lies along the heading adds nothing to
    // the cross product.
    float best = 1e9f;
    Vec2 closest{0.f};
    for (const auto& p : e.line)
      if (float d = glm::length(p - Vec2(w.pos.x, w.pos.z)); d < best) best = d, closest = p;
    EXPECT_LT(cross2(w.heading, Vec2(w.pos.x, w.pos.z) - closest), 0.f) << road.name;
  }
}

TEST(CityGraph, CrossingsOfferStraightLeftAndRightTurnsThatGoTheRightWay) {
  const auto& c = city();
  int fourWay = 0;
  for (size_t n = 0; n < c.junctions.size(); ++n) {
    const auto& j = c.junctions[n];
    if (j.edges.size() != 4) continue;
    ++fourWay;
    for (int e : j.edges) {
      const auto& ed = c.edges[e];
      // Picks the lane that arrives at this junction: laneAB runs from a to b, so it arrives when
      // the junction is b. Its last waypoint carries the turn links.
      int lane = ed.b == int(n) ? ed.laneAB : ed.laneBA;
      const auto& last = c.waypoints[c.lanes[lane].waypoints.back()];
      ASSERT_GE(last.next, 0);
      ASSERT_GE(last.left, 0);
      ASSERT_GE(last.right, 0);
      // Follow each link to the lane it joins and compare headings.
      auto leave = [&](int w) {
        while (c.waypoints[w].lane < 0) w = c.waypoints[w].next;
        // Waypoints inside a junction have a negative lane and may point anywhere along the curve,
        // so the heading is taken from the first one that is on a lane again.
        return c.waypoints[w].heading;
      };
      // For unit headings, 0.8 allows about 37 degrees off straight, and a cross product beyond
      // 0.5 either way means a turn of at least 30 degrees to that side.
      EXPECT_GT(glm::dot(last.heading, leave(last.next)), 0.8f);
      EXPECT_GT(cross2(last.heading, leave(last.left)), 0.5f);
      EXPECT_LT(cross2(last.heading, leave(last.right)), -0.5f);
    }
  }
  EXPECT_GT(fourWay, 50);
}

// A small plan: two crossing roads drawn past each other's ends.
TEST(CityGraph, SmallPlanSplitsAtTheCrossingAndTurnsRoundAtDeadEnds) {
  CityLayout c;
  Road a;
  a.name = "North St.";
  a.centre = {{0, -200}, {0, 200}};
  Road b;
  b.name = "East St.";
  b.centre = {{-200, 0}, {200, 0}};
  Road stub;  // ends 20 m past North St.: the stub must vanish
  stub.name = "Short St.";
  stub.centre = {{-300, 120}, {20, 120}};
  c.roads = {a, b, stub};
  buildRoadGraph(c);
  int dangling = 0;
  for (const auto& e : c.edges) {
    // The shortest real piece is North St. from 120 to 200, about 80 m. A leftover 20 m stub would
    // fail here.
    EXPECT_GT(e.length, 60.f);
    for (int n : {e.a, e.b})
      if (c.junctions[n].edges.size() == 1) ++dangling;
  }
  EXPECT_EQ(dangling, 5);  // four arms of the cross and the far end of Short St.
  // North St. is cut at 0 and at 120 into three pieces, East St. at the crossing into two, and
  // Short St. keeps one.
  EXPECT_EQ(c.edges.size(), 6u);
  // This includes the lanes that run into the five dangling ends, where the way on has to be a
  // turn back.
  for (const auto& w : c.waypoints) EXPECT_FALSE(links(w).empty());
  // At the T with Short St. northbound traffic goes straight or left, never right.
  int tees = 0;
  for (size_t n = 0; n < c.junctions.size(); ++n) {
    // Finds the T by position, since the order of the junctions is not fixed by the plan. The
    // count afterwards makes sure that it was found, and just once.
    if (glm::length(c.junctions[n].pos - Vec2(0, 120)) > 1.f) continue;
    ++tees;
    ASSERT_EQ(c.junctions[n].edges.size(), 3u);
    for (int e : c.junctions[n].edges) {
      const auto& ed = c.edges[e];
      int lane = ed.b == int(n) ? ed.laneAB : ed.laneBA;
      const auto& last = c.waypoints[c.lanes[lane].waypoints.back()];
      // Picks the lane arriving from the south. Short St. joins from the west, which is its left,
      // so the right link must be missing.
      if (last.heading.y > 0.9f) {
        EXPECT_GE(last.next, 0);
        EXPECT_GE(last.left, 0);
        EXPECT_EQ(last.right, -1);
      }
    }
  }
  EXPECT_EQ(tees, 1);
}

TEST(CityStops, EnoughStopsBesideTheKerbWithSpawnPoseAndPassengerPoints) {
  const auto& c = city();
  ASSERT_GE(c.stops.size(), 60u);
  std::set<std::string> names;
  for (size_t i = 0; i < c.stops.size(); ++i) {
    const auto& s = c.stops[i];
    const auto& w = c.waypoints[s.waypoint];
    // Stop and waypoint must point at each other, so either can be found from the other.
    EXPECT_EQ(w.stop, int(i));
    EXPECT_GE(w.lane, 0) << s.name << " sits inside a junction";
    // The stop is on the right of the lane, a few metres out; the bus faces along the lane.
    Vec2 off{s.stop.pos.x - w.pos.x, s.stop.pos.z - w.pos.z};
    EXPECT_LT(cross2(w.heading, off), 0.f) << s.name;
    EXPECT_GT(glm::length(off), 3.f);
    EXPECT_LT(glm::length(off), 10.f);
    // Yaw is measured clockwise from north, hence x before y: heading (0, 1) gives 0 and (1, 0)
    // gives 90. The comparison does not wrap, so the spawn yaw must use the same -180 to 180
    // range.
    float yaw = glm::degrees(std::atan2(w.heading.x, w.heading.y));
    EXPECT_NEAR(s.spawn.yaw, yaw, 0.01f);
    EXPECT_GE(s.passengerPoints.size(), 1u);
    EXPECT_LE(s.passengerPoints.size(), 4u);
    for (const auto& p : s.passengerPoints) EXPECT_LT(distanceXZ(p.pos, w.pos), 15.f);
    // insert reports false for a name already in the set.
    EXPECT_TRUE(names.insert(s.name).second) << "duplicate stop name " << s.name;
  }
  auto any = [&](const std::regex& re) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return std::regex_search(n, re); });
  };
  EXPECT_TRUE(any(std::regex("St\\.")));
  EXPECT_TRUE(any(std::regex("Ave\\.")));
  // The letter must stand alone as a word, so a name that merely starts with W does not count.
  EXPECT_TRUE(any(std::regex("(^| )W( |$)")));
  EXPECT_TRUE(any(std::regex("(^| )E( |$)")));
  EXPECT_TRUE(any(std::regex("_")));
}

TEST(CityLines, LinesAreDrivableLinkByLinkAndServeEnoughStops) {
  const auto& c = city();
  ASSERT_GE(c.lines.size(), 12u);
  std::map<std::pair<int, int>, int> perKindLevel;
  int longLines = 0;
  for (const auto& line : c.lines) {
    ASSERT_GE(line.waypoints.size(), 2u) << line.name << " could not be planned";
    EXPECT_GE(c.waypoints[line.waypoints.front()].stop, 0) << line.name;
    EXPECT_GE(c.waypoints[line.waypoints.back()].stop, 0) << line.name;
    std::set<int> seen;
    // Counts stops that have a waypoint after them on the line. The final stop is therefore left
    // out, while the first one is included: a line touching eight stops counts seven.
    int counted = 0;
    for (size_t k = 0; k < line.waypoints.size(); ++k) {
      int w = line.waypoints[k];
      EXPECT_TRUE(seen.insert(w).second) << line.name << " repeats waypoint " << w;
      if (k + 1 < line.waypoints.size()) {
        // Two neighbours in the list must be joined by a real link, as a negative kind means there
        // is none.
        EXPECT_GE(linkKind(c.waypoints[w], line.waypoints[k + 1]), 0) << line.name << " breaks at " << k;
        if (c.waypoints[w].stop >= 0) ++counted;
      }
    }
    if (counted >= 7) ++longLines;
    ++perKindLevel[{int(line.type), int(line.difficulty)}];
  }
  // Three quarters in whole numbers: with 12 lines, at least 9 must be long, as 9 * 4 = 36 = 12 *
  // 3.
  EXPECT_GE(longLines * 4, int(c.lines.size()) * 3) << "most lines need 7 or more counted stops";
  for (int t = 0; t < 2; ++t)
    for (int d = 0; d < 3; ++d) EXPECT_GE((perKindLevel[{t, d}]), 1) << "type " << t << " difficulty " << d;
}

TEST(CityBounds, EverythingOnTheMapKeepsEightPixelsFromTheEdges) {
  const auto& c = city();
  // Works in map pixels, not metres; 1016 is 8 short of a map 1024 pixels wide.
  auto inside = [](const Vec3& p) {
    Vec2 m = MapFrame::toMap(p);
    return m.x >= 8.f && m.y >= 8.f && m.x <= 1016.f && m.y <= 1016.f;
  };
  for (size_t i = 0; i < c.waypoints.size(); ++i) EXPECT_TRUE(inside(c.waypoints[i].pos)) << "waypoint " << i;
  for (const auto& s : c.stops) EXPECT_TRUE(inside(s.stop.pos)) << s.name;
  // The sea lies towards larger x, and the coast's x depends on z. Roads must end at least 20 m
  // before it.
  for (const auto& w : c.waypoints) EXPECT_LT(w.pos.x, c.coast.x(w.pos.z) - 20.f) << "road in the sea";
  // The mapping itself: the world origin falls on pixel (509.44, 483.584).
  Vec2 o = MapFrame::toMap({0, 0, 0});
  EXPECT_NEAR(o.x, 509.44f, 1e-3f);
  EXPECT_NEAR(o.y, 483.584f, 1e-3f);
}

TEST(CityBuildings, NoBuildingStandsOnARoadInAParkOrInTheSea) {
  const auto& c = city();
  ASSERT_GT(c.buildings.size(), 500u);
  for (const auto& b : c.buildings) {
    // Compares the building's seaward side with the coast at the height of its centre.
    EXPECT_LT(b.centre.x + b.half.x, c.coast.x(b.centre.y));
    for (const auto& p : c.parks) EXPECT_FALSE(p.area.contains(b.centre)) << p.name;
    EXPECT_FALSE(c.garage.area.contains(b.centre));
  }
  // No waypoint inside a footprint (checked through the tiles to keep it quick).
  std::map<int, std::vector<const Building*>> byTile;
  for (const auto& b : c.buildings) byTile[b.tile].push_back(&b);
  for (const auto& w : c.waypoints) {
    int t = c.tileOf({w.pos.x, w.pos.z});
    // A building is filed under one tile but may reach into the next, so the eight tiles around
    // are searched too. An index outside the grid finds an empty list or a tile of another row,
    // which merely adds checks.
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx)
        for (const Building* b : byTile[t + dz * c.tilesX + dx])
          EXPECT_FALSE(std::fabs(w.pos.x - b->centre.x) < b->half.x + 2 && std::fabs(w.pos.z - b->centre.y) < b->half.y + 2);
  }
}

TEST(CityLights, MajorCrossingsHaveOneLightPerApproachRunningInStep) {
  const auto& c = city();
  ASSERT_GE(c.lights.size(), 16u);
  for (const auto& l : c.lights) {
    const Lane& lane = c.lanes[l.lane];
    const RoadEdge& e = c.edges[lane.edge];
    // A light belongs to the end of its lane, which is b for a forward lane and a for the other
    // direction.
    EXPECT_EQ(lane.forward ? e.b : e.a, l.junction);
    const auto& last = c.waypoints[lane.waypoints.back()];
    // Opposite approaches share an axis and so a start status: headings (0, 1) and (0, -1) both
    // give 0, while east and west give 1.
    bool northSouth = std::fabs(last.heading.y) > std::fabs(last.heading.x);
    EXPECT_EQ(l.startStatus, northSouth ? 0 : 1);
    EXPECT_LT(distanceXZ(l.stoppingArea.centre, last.pos), 20.f);
  }
}

// Positions are compared without a tolerance, so two builds must agree exactly. Any random choice
// or container order that differs between runs would show up here.
TEST(CityLayoutBuild, SameSeedGivesTheSameCity) {
  CityLayout a = buildCityLayout(), b = buildCityLayout();
  ASSERT_EQ(a.waypoints.size(), b.waypoints.size());
  for (size_t i = 0; i < a.waypoints.size(); ++i) {
    ASSERT_EQ(a.waypoints[i].pos, b.waypoints[i].pos);
    ASSERT_EQ(a.waypoints[i].next, b.waypoints[i].next);
    ASSERT_EQ(a.waypoints[i].left, b.waypoints[i].left);
    ASSERT_EQ(a.waypoints[i].right, b.waypoints[i].right);
  }
  ASSERT_EQ(a.stops.size(), b.stops.size());
  for (size_t i = 0; i < a.stops.size(); ++i) EXPECT_EQ(a.stops[i].name, b.stops[i].name);
  for (size_t i = 0; i < a.lines.size(); ++i) EXPECT_EQ(a.lines[i].waypoints, b.lines[i].waypoints);
  ASSERT_EQ(a.buildings.size(), b.buildings.size());
  for (size_t i = 0; i < a.buildings.size(); ++i) EXPECT_EQ(a.buildings[i].centre, b.buildings[i].centre);
}
