/*
 * Checks how PathFinder builds a bus route in two stages. FillPathWithLinePath cuts the departure
 * route out of a line, and Find later searches a detour to the next stop once the bus has left
 * that line. Both leave their result in static PathFinder members and in the isInThePath and
 * isDirt marks on the waypoints, so the tests compare the route's order and the marks separately.
 * Waypoints are named by small integer ids, which the fixture turns into objects and links.
 */
#include <gtest/gtest.h>

#include "road_fixture.hpp"

namespace {

// Ids stand in for waypoints because the objects exist only once the test body has made them. An
// empty route means that nothing of the line is taken.
struct SliceCase {
  const char* name;
  std::vector<int> line;
  int start, end;
  std::vector<int> route;
};

class DepartureRoute : public RoadFixture, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(DepartureRoute, IsTheLineSliceFromStartToFirstEndAfterIt) {
  const SliceCase& c = GetParam();
  for (int id : {1, 2, 3, 4, 5, 99}) wp(id);
  at(99).isInThePath = true;  // left over from an earlier route
  at(99).isDirt = true;
  PathFinder::FillPathWithLinePath(&at(c.start), &at(c.end), line(c.line));

  EXPECT_EQ(route(), c.route);
  // A route may pass a waypoint twice, but a flag is set only once: 1, 2, 3, 2, 4 must flag 1, 2,
  // 3, 4.
  std::vector<int> ids(c.route.begin(), c.route.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(flagged(), ids) << "exactly the route is flagged, old marks are cleared";
  EXPECT_FALSE(at(99).isDirt);
  // These three hold in every case, even when the route is empty or runs to the line's end without
  // meeting the end waypoint.
  EXPECT_EQ(PathFinder::nextWaypoint.get(), &at(c.start));
  EXPECT_EQ(PathFinder::rootPoint.get(), &at(c.start));
  EXPECT_EQ(PathFinder::lastWaypoint.get(), &at(c.end));
  EXPECT_EQ(PathFinder::arrayOfBusLinePath.size(), c.route.size());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Slices, DepartureRoute,
    ::testing::Values(SliceCase{"StartBeforeEnd", {1, 2, 3, 4, 5}, 2, 4, {2, 3, 4}},
                      SliceCase{"StartIsEnd", {1, 2, 3, 4, 5}, 3, 3, {3}},
                      SliceCase{"EndOnlyBeforeStart", {1, 2, 3, 4, 5}, 3, 1, {3, 4, 5}},
                      SliceCase{"StartNotOnLine", {1, 2, 3}, 4, 3, {}},
                      SliceCase{"FirstOccurrences", {1, 2, 3, 2, 4, 3, 5}, 2, 3, {2, 3}},
                      SliceCase{"RepeatsBetweenEndsKept", {1, 2, 3, 2, 4}, 1, 4, {1, 2, 3, 2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoadFixture, EmptyLineSlotsAreNeverTaken) {
  chain({1, 2, 3});
  auto l = line({1, 2, 3});
  l.insert(l.begin() + 1, engine::Ref<Waypoint>());
  PathFinder::FillPathWithLinePath(&at(1), &at(3), l);
  EXPECT_EQ(route(), (std::vector<int>{1, 2, 3}));
  // A null start must also empty the three-waypoint route left by the call before.
  PathFinder::FillPathWithLinePath(nullptr, &at(3), l);
  EXPECT_TRUE(route().empty());
}

// Line 1 S1 2 3 S2 4 5 S3; S1 served, S2 next. The bus turned off at 2 onto 20.
struct WrongTurn : RoadFixture {
  void SetUp() override {
    RoadFixture::SetUp();
    chain({1, 10, 2, 3, 11, 4, 5, 12});
    for (int s : {10, 11, 12}) stop(s).stopHere = true;
    PathFinder::FillPathWithLinePath(&at(10), &at(12), line({1, 10, 2, 3, 11, 4, 5, 12}));
    at(10).busStopComponent->stopHere = false;
    at(10).busStopComponent->stopDone = true;
    // Has to come after the fill, which points nextWaypoint at the start, 10.
    PathFinder::nextWaypoint = &at(11);
    wp(20);
    wp(21);
    at(2).right = &at(20);
  }
};

// With no end given, Find heads for nextWaypoint, 11. The kept part is what follows that target on
// the line: 4, 5, 12. Waypoint 3 lies before the target, so it is not kept and the detour may use
// it.
TEST_F(WrongTurn, RouteIsKeptLineThenEnteredThenDetourEndingAtTarget) {
  at(20).next = &at(21);
  at(21).next = &at(3);  // back onto the line before the stop
  PathFinder::Find(&at(20), nullptr);
  EXPECT_EQ(route(), (std::vector<int>{4, 5, 12, 20, 21, 3, 11}));
  EXPECT_EQ(flagged(), (std::vector<int>{3, 4, 5, 12, 20, 21})) << "the target itself stays unflagged";
  EXPECT_EQ(PathFinder::nextWaypoint.get(), &at(11));
  EXPECT_EQ(PathFinder::lastWaypoint.get(), &at(11));
  EXPECT_EQ(PathFinder::rootPoint.get(), &at(20));
  EXPECT_EQ(PathFinder::arrayOfBusLinePath.size(), 7u) << "the departure slice is left alone";
}

TEST_F(WrongTurn, TargetOnlyReachableThroughKeptPartGivesNoDetour) {
  at(20).next = &at(4);  // kept part: the search may not enter it
  at(20).left = &at(21);
  PathFinder::Find(&at(20), &at(11));
  // The failed search still leaves the kept part and the entered waypoint in the route.
  EXPECT_EQ(route(), (std::vector<int>{4, 5, 12, 20}));
  EXPECT_TRUE(at(20).isDirt);
  EXPECT_TRUE(at(21).isDirt);
  EXPECT_EQ(PathFinder::nextWaypoint.get(), &at(11));
}

TEST_F(WrongTurn, DeadEndIsMarkedDirtyAndLeftIsTaken) {
  wp(22);
  at(20).next = &at(22);  // dead end
  at(20).left = &at(21);
  at(21).next = &at(11);
  PathFinder::Find(&at(20), nullptr);
  EXPECT_EQ(route(), (std::vector<int>{4, 5, 12, 20, 21, 11}));
  EXPECT_TRUE(at(22).isDirt);
  EXPECT_FALSE(at(22).isInThePath);
  EXPECT_TRUE(at(21).isInThePath);
}

// Left reaches the target in one step, yet the longer way through 30, 31 and 32 is taken because
// straight on is tried first and succeeds.
TEST_F(WrongTurn, FirstWayInStraightLeftRightOrderWinsNotTheShortest) {
  for (int id : {30, 31, 32}) wp(id);
  at(20).next = &at(30);
  at(30).next = &at(31);
  at(31).next = &at(32);
  at(32).next = &at(11);
  at(20).left = &at(11);
  at(20).right = &at(21);
  PathFinder::Find(&at(20), nullptr);
  EXPECT_EQ(route(), (std::vector<int>{4, 5, 12, 20, 30, 31, 32, 11}));
}

TEST_F(WrongTurn, WithNoWayStraightOnLeftIsTriedBeforeRight) {
  wp(22);
  at(20).left = &at(21);
  at(21).next = &at(11);
  at(20).right = &at(22);
  at(22).next = &at(11);
  PathFinder::Find(&at(20), nullptr);
  EXPECT_EQ(route(), (std::vector<int>{4, 5, 12, 20, 21, 11}));
  EXPECT_FALSE(at(22).isInThePath);
}

TEST_F(WrongTurn, LoopsAndTheStartAreNeverEnteredTwice) {
  // 20 -> 21 -> 20 (start) and 21 -> 22 -> 21 (on the search path) before the way out.
  wp(22);
  at(20).next = &at(21);
  at(21).next = &at(20);
  at(21).left = &at(22);
  at(22).next = &at(21);
  at(22).left = &at(3);
  // At 21 straight on is the start, so left to 22 is taken; there straight on is 21 again, so left
  // to 3, which the line links to 11.
  PathFinder::Find(&at(20), nullptr);
  EXPECT_EQ(route(), (std::vector<int>{4, 5, 12, 20, 21, 22, 3, 11}));
}

// A search that recursed once per waypoint would need 200000 nested calls here.
TEST_F(RoadFixture, SearchOverAVeryLongRoadNeedsNoDeepStack) {
  constexpr int n = 200000;
  underTraffic = false;
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) ids[i] = i + 1;
  chain(ids);
  PathFinder::nextWaypoint = &at(n);
  PathFinder::Find(&at(1), nullptr);
  // Stops the test on a wrong size, since back() on an empty route is undefined.
  ASSERT_EQ(PathFinder::arrayOfPath.size(), static_cast<size_t>(n));
  EXPECT_EQ(PathFinder::arrayOfPath.back().get(), &at(n));
}

TEST_F(RoadFixture, CleaningAfterANewSceneClearsTheNewWaypoints) {
  chain({1, 2});
  PathFinder::CleanWayPoints();
  ASSERT_EQ(PathFinder::listOfWaypoints.size(), 2u);
  // A newly loaded city: the gathered waypoints are gone.
  engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("again"));
  // The fixture's scene, traffic object and id map still refer to the replaced scene, so all three
  // are renewed before new waypoints are made.
  scene = engine::Engine::get().activeScene();
  traffic = &scene->createObject("TrafficSystem");
  byId.clear();
  chain({5, 6});
  at(5).isInThePath = true;
  at(6).isDirt = true;
  PathFinder::CleanWayPoints();
  EXPECT_FALSE(at(5).isInThePath);
  EXPECT_FALSE(at(6).isDirt);
}

}  // namespace
