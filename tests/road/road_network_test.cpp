/*
 * Checks the smaller road components: what waypoints, stop signs, the arrow and the distance
 * readout do when frames run, and how a bus line's stops and length are counted. The component
 * tests wire up their objects first and then call frame(), because start-up work happens there.
 * The metrics tests call the calculation directly and need no frame.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.hpp"
#include "engine/transform.hpp"
#include "road/arrow_look_at.hpp"
#include "road/bus_line_controller.hpp"
#include "road/path_creator.hpp"
#include "road/show_distance.hpp"
#include "road_fixture.hpp"

namespace {

using engine::Vec3;

TEST_F(RoadFixture, WaypointStartBindsItsStopAndFacesIt) {
  Waypoint& w = wp(1, {10, 0, 10});
  auto& stopObj = scene->createObject("Stop");
  stopObj.transform().setPosition({20, 3, 10});  // east of the waypoint
  BusStop& s = stopObj.addComponent<BusStop>();
  // Only the object is linked here; finding the BusStop on it and linking back is left to the
  // waypoint's start-up in the frame below.
  w.busStop = &stopObj;
  auto& marker = scene->createObject("Arrow", &w.transform());
  w.listOfMeshRenderes.emplace_back(&marker.addComponent<engine::MeshRenderer>());
  Waypoint& bare = wp(2);
  auto& notAStop = scene->createObject("Sign");
  bare.busStop = &notAStop;
  PathCreator::debigMode = true;
  frame();
  EXPECT_FALSE(PathCreator::debigMode);
  EXPECT_EQ(w.busStopComponent.get(), &s);
  EXPECT_EQ(s.waypointParent.get(), &w);
  const Vec3 f = w.transform().forward();
  // From (10, 0, 10) to (20, 3, 10) is (10, 3, 0), of length sqrt(100 + 9). The waypoint therefore
  // tilts up to the stop as well as turning to it.
  EXPECT_NEAR(f.x, 10.f / std::sqrt(109.f), 1e-4f);
  EXPECT_NEAR(f.y, 3.f / std::sqrt(109.f), 1e-4f);
  EXPECT_FALSE(bare.busStopComponent) << "an object without BusStop is no stop";
  EXPECT_FALSE(w.listOfMeshRenderes[0]->enabled()) << "markers are hidden in play";
}

TEST_F(RoadFixture, StopSignFollowsStopHereAtStart) {
  for (bool here : {false, true}) {
    auto& o = scene->createObject("Stop");
    auto& sign = scene->createObject("Sign", &o.transform());
    BusStop& s = o.addComponent<BusStop>();
    s.stopSign = &sign;
    s.stopHere = here;
    // The sign begins in the opposite state, so the check passes only if start-up really switches
    // it.
    sign.setActive(!here);
    frame();
    EXPECT_EQ(sign.activeSelf(), here);
  }
}

TEST_F(RoadFixture, ArrowTurnsToTheTargetStopAndHoldsOtherwise) {
  auto& arrowObj = scene->createObject("Arrow");
  arrowObj.addComponent<ArrowLookAt>();
  // A turn other than zero makes a reset visible: against no rotation at all the dot product would
  // be about 0.966, not 1.
  arrowObj.transform().setEulerAngles({0, 30, 0});
  const engine::Quat before = arrowObj.transform().rotation();
  for (int i = 0; i < 3; ++i) frame();  // no target yet
  EXPECT_NEAR(glm::dot(before, arrowObj.transform().rotation()), 1.f, 1e-6f);

  Waypoint& w = wp(1, {0, 0, 0});
  PathFinder::nextWaypoint = &w;  // a waypoint without a stop: still held
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_NEAR(glm::dot(before, arrowObj.transform().rotation()), 1.f, 1e-6f);

  stop(1);  // 5 m north of the waypoint
  // The stop moves from (0, 0, 5) to (-50, 0, 0) while its waypoint stays at the origin, so facing
  // -x shows that the arrow aims at the stop and not at the waypoint.
  w.busStop->transform().setPosition({-50, 0, 0});
  for (int i = 0; i < 3; ++i) frame();
  const Vec3 f = arrowObj.transform().forward();
  EXPECT_NEAR(f.x, -1.f, 1e-4f);
}

TEST_F(RoadFixture, ShowDistanceTracksOtherAndKeepsItWhenGone) {
  auto& a = scene->createObject("A");
  auto& b = scene->createObject("B");
  b.transform().setPosition({3, 4, 0});
  ShowDistance& d = a.addComponent<ShowDistance>();
  d.other = &b;
  frame();
  // The offset (3, 4, 0) has length 5.
  EXPECT_FLOAT_EQ(d.distance, 5.f);
  scene->destroy(b);
  frame();
  frame();
  EXPECT_FLOAT_EQ(d.distance, 5.f);
}

struct MetricsCase {
  const char* name;
  std::vector<int> line;  // -1: an empty slot
  std::vector<int> stops;
  int busStopCount;
  float lengthKM;
};

class LineMetrics : public RoadFixture, public ::testing::WithParamInterface<MetricsCase> {};

TEST_P(LineMetrics, FollowOverlayDefinition) {
  const MetricsCase& c = GetParam();
  // A at x=0, B at (300, 0, 400), C at (300, 0, 1400), D at (1300, 0, 1400).
  wp(1, {0, 0, 0});
  // The legs are 500 m (300 and 400 at right angles), then 1000 m and 1000 m.
  wp(2, {300, 0, 400});
  wp(3, {300, 0, 1400});
  wp(4, {1300, 0, 1400});
  for (int s : c.stops) stop(s);
  BusLine line;
  line.listOfWaypoints.clear();
  for (int id : c.line) line.listOfWaypoints.push_back(id < 0 ? engine::Ref<Waypoint>() : engine::Ref<Waypoint>(&at(id)));
  computeBusLineMetrics(line);
  EXPECT_EQ(line.busStopCount, c.busStopCount);
  EXPECT_NEAR(line.lineLengthKM, c.lengthKM, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineMetrics,
    ::testing::Values(MetricsCase{"LastStopNotCounted", {1, 2, 3}, {1, 3}, 1, 1.5f},
                      MetricsCase{"EveryOtherStopCounted", {1, 2, 3, 4}, {1, 2, 3, 4}, 3, 2.5f},
                      MetricsCase{"EmptySlotBreaksThePolyline", {1, 2, -1, 3, 4}, {2, 3}, 2, 1.5f},
                      MetricsCase{"OneWaypoint", {1}, {1}, 0, 0.f},
                      MetricsCase{"NoWaypoints", {}, {}, 0, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoadFixture, ControllerKeepsMetricsOfLinesNotDrawn) {
  chain({1, 2, 3});
  stop(1);
  BusLineController& c = scene->createObject("Lines").addComponent<BusLineController>();
  ASSERT_EQ(c.listOfBusLine.size(), 1u);
  EXPECT_EQ(c.listOfBusLine[0].listOfWaypoints.size(), 1u) << "a new line holds one empty slot";
  c.listOfBusLine.assign(2, BusLine{});
  for (BusLine& l : c.listOfBusLine) l.listOfWaypoints = line({1, 2, 3});
  c.listOfBusLine[1].drawLine = false;
  // 42 and 9 cannot come from this line, so finding them afterwards proves that the undrawn line
  // was skipped. The drawn one gets one stop and two 10 m legs, 0.02 km.
  c.listOfBusLine[1].busStopCount = 42;
  c.listOfBusLine[1].lineLengthKM = 9.f;
  c.updateLineMetrics();
  EXPECT_EQ(c.listOfBusLine[0].busStopCount, 1);
  EXPECT_NEAR(c.listOfBusLine[0].lineLengthKM, 0.02f, 1e-6f);
  EXPECT_EQ(c.listOfBusLine[1].busStopCount, 42);
  EXPECT_EQ(c.listOfBusLine[1].lineLengthKM, 9.f);
}

}  // namespace
