/*
 * Sends a bus or a car through a row of waypoints and records which entries start a new route
 * search. The wrong-way counter is shared by all waypoints, so it builds up along the row, and the
 * fixture zeroes it between cases.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "road_fixture.hpp"

namespace {

struct WrongWayCase {
  const char* name;
  std::string entries;  // o: off-route waypoint, r: on-route waypoint, n: off-route, entered by a car
  std::vector<size_t> searchesAt;
  int countAfter;
};

class WrongWay : public RoadFixture, public ::testing::WithParamInterface<WrongWayCase> {};

TEST_P(WrongWay, ThirdOffRouteWaypointInARowSearchesFromItself) {
  const WrongWayCase& c = GetParam();
  auto& bus = scene->createObject("Bus");
  bus.setTag("Player");
  auto& busBody = bus.addComponent<engine::BoxCollider>();
  auto& car = scene->createObject("Car");
  car.setTag("NPC");
  auto& carBody = car.addComponent<engine::BoxCollider>();
  PathFinder::nextWaypoint = &wp(1000);

  std::vector<size_t> searches;
  for (size_t i = 0; i < c.entries.size(); ++i) {
    Waypoint& w = wp(static_cast<int>(i) + 1);
    w.isInThePath = c.entries[i] == 'r';
    // Cleared before each entry, so finding this waypoint there afterwards means that this very
    // entry started a search.
    PathFinder::rootPoint.reset();
    w.onTriggerEnter(c.entries[i] == 'n' ? static_cast<engine::Collider&>(carBody) : busBody);
    if (PathFinder::rootPoint.get() == &w) searches.push_back(i);
  }
  EXPECT_EQ(searches, c.searchesAt);
  EXPECT_EQ(Waypoint::WRONGWAY_COUNT, c.countAfter);
}

// A car's entry neither counts nor resets: "oonno" counts 1, 2, 2, 2, 3 and searches at index 4.
// In "ooorooo" the on-route entry returns the count to zero, so the second search comes at index
// 6.
INSTANTIATE_TEST_SUITE_P(
    Entries, WrongWay,
    ::testing::Values(WrongWayCase{"ThreeInARow", "ooo", {2}, 3},
                      WrongWayCase{"EveryFurtherOneSearchesAgain", "oooo", {2, 3}, 4},
                      WrongWayCase{"OnRouteResets", "ooroo", {}, 2},
                      WrongWayCase{"OtherCollidersDoNotCount", "oonno", {4}, 3},
                      WrongWayCase{"OnRouteAfterASearch", "ooorooo", {2, 6}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
