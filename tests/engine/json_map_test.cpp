#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/json.hpp"

using engine::Json;

// The engine's objects keep members in a sorted array: after any mix of
// additions, replacements and removals, in any order, an object holds what the
// library's tree-backed object holds and writes the same text.
TEST(JsonObjects, BehaveAsTheLibrarysTreeBackedObjects) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Json flat = Json::object();
    nlohmann::json tree = nlohmann::json::object();
    const int keys = 1 + int(rng() % 24);
    for (int step = 0; step < 60; ++step) {
      const bool heapKey = rng() % 4 == 0;  // past a string's inline buffer
      const std::string key = "k" + std::to_string(rng() % unsigned(keys)) + (heapKey ? "-long-enough-for-the-heap" : "");
      switch (rng() % 5) {
        case 0:
        case 1: {
          const int v = int(rng() % 100);
          flat[key] = {{"v", v}, {"list", {v, "s"}}};
          tree[key] = {{"v", v}, {"list", {v, "s"}}};
          break;
        }
        case 2:
          EXPECT_EQ(flat.erase(key), tree.erase(key));
          break;
        case 3:
          flat.emplace(key, step);
          tree.emplace(key, step);
          break;
        default:
          EXPECT_EQ(flat.contains(key), tree.contains(key));
          if (tree.contains(key)) {
            EXPECT_EQ(flat.at(key).dump(), tree.at(key).dump());
          }
      }
    }
    // Removing a run in the middle, as an erase of an iterator range does.
    if (flat.size() > 3) {
      flat.erase(std::next(flat.begin()));
      tree.erase(std::next(tree.begin()));
    }
    ASSERT_EQ(flat.dump(), tree.dump());
    const Json copy = flat;
    EXPECT_EQ(copy, flat);
    EXPECT_EQ(Json::parse(tree.dump()), flat);
    Json moved = std::move(flat);
    EXPECT_EQ(moved.dump(), tree.dump());
  }
}

// Comparison orders objects by key, then value, as the tree-backed ones order.
TEST(JsonObjects, CompareAsTheLibrarysTreeBackedObjects) {
  const char* texts[] = {R"({})", R"({"a": 1})", R"({"a": 2})", R"({"a": 1, "b": 0})", R"({"b": 0})",
                         R"({"a": [1, 2]})", R"({"a": null})"};
  for (const char* x : texts)
    for (const char* y : texts) {
      SCOPED_TRACE(std::string(x) + " vs " + y);
      EXPECT_EQ(Json::parse(x) == Json::parse(y), nlohmann::json::parse(x) == nlohmann::json::parse(y));
      EXPECT_EQ(Json::parse(x) < Json::parse(y), nlohmann::json::parse(x) < nlohmann::json::parse(y));
    }
}
