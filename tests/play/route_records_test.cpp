// Best times per route: only a better time replaces the record, a damaged entry
// is no record, and the time reads as a player expects it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.hpp"
#include "engine/settings_store.hpp"
#include "play/driver_guide.hpp"

using namespace route_records;

TEST(RouteRecords, OnlyABetterTimeReplacesTheBestAndEachRouteKeepsItsOwn) {
  engine::Engine::get().reset();
  auto& store = engine::Engine::get().settings();
  store.clear();
  EXPECT_FALSE(bestTime("URBAN_NEW_YORK_BUS", 1));
  EXPECT_TRUE(recordTime("URBAN_NEW_YORK_BUS", 1, 107.5f));
  EXPECT_FALSE(recordTime("URBAN_NEW_YORK_BUS", 1, 120.f)) << "a slower run is no record";
  EXPECT_TRUE(recordTime("URBAN_NEW_YORK_BUS", 1, 99.f));
  EXPECT_TRUE(recordTime("URBAN_NEW_YORK_BUS", 2, 150.f));
  EXPECT_FLOAT_EQ(*bestTime("URBAN_NEW_YORK_BUS", 1), 99.f);
  EXPECT_FLOAT_EQ(*bestTime("URBAN_NEW_YORK_BUS", 2), 150.f);
  EXPECT_FALSE(bestTime("ARTICULATED_MOTOR_BUS", 1));
  EXPECT_FALSE(recordTime("URBAN_NEW_YORK_BUS", 1, 0.f));
  EXPECT_FALSE(recordTime("URBAN_NEW_YORK_BUS", 1, std::nanf("")));
  // A damaged or hand-edited entry does not block a real time.
  store.setFloat(bestTimeKey("URBAN_NEW_YORK_BUS", 3), -5.f);
  EXPECT_FALSE(bestTime("URBAN_NEW_YORK_BUS", 3));
  EXPECT_TRUE(recordTime("URBAN_NEW_YORK_BUS", 3, 80.f));
  engine::Engine::get().reset();
}

TEST(RouteRecords, TimesReadAsMinutesAndSeconds) {
  struct Case {
    float s;
    const char* text;
  };
  for (const Case& c : {Case{0.f, "0:00"}, Case{59.6f, "1:00"}, Case{107.f, "1:47"}, Case{3725.f, "1:02:05"}})
    EXPECT_EQ(formatTime(c.s), c.text) << c.s;
}
