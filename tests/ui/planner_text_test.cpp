#include <gtest/gtest.h>

#include "ui/text_util.hpp"

TEST(TravelPlannerStopName, BreaksLinesAfterCapitalsAbbreviationsAndUnderscores) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"Oak St", "Oak St"},                                  // nothing to break
      {"1st Ave.-North", "1st Ave.\n-North"},
      {"W Main St._Park Sq", "W\n Main St.\n\nPark Sq"},    // four lines, one empty
      {"Elm St.", "E\nlm St.\n"},                           // every capital E, not just a prefix
      {"  Lake View  ", "Lake View"},                        // trimmed first; V is no break
      {"WEST", "W\nE\nST"},
      {"a_b_c", "a\nb\nc"},
      {"\t \n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(travelPlannerStopName(c.name), c.shown) << c.name;
}

TEST(TravelPlannerStopName, InsertedBreaksAreNotSplitAgain) {
  // "St." once broken must not be found again inside its own replacement.
  EXPECT_EQ(replacedAll("St.St.", "St.", "St.\n"), "St.\nSt.\n");
  EXPECT_EQ(replacedAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(replacedAll("abc", "", "x"), "abc");
}
