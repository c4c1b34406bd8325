/*
 * Compares the histogram's percentiles with exact ones taken from a sorted list of the same
 * samples, and checks outliers, object size and the empty case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/run_timings.hpp"

TEST(FrameTimeHistogram, PercentilesStayWithinOnePercentOfTheExactOnesInFixedMemory) {
  std::mt19937 rng(7);
  std::lognormal_distribution<double> frame(std::log(4.0), 0.6);  // a few ms, a long tail
  FrameTimeHistogram h;
  std::vector<double> all;
  for (int i = 0; i < 200000; ++i) {
    const double ms = frame(rng);
    h.add(ms);
    all.push_back(ms);
  }
  h.add(1e9);  // a frame of days and a broken clock land in the end bins
  h.add(-1.0);
  h.add(std::nan(""));
  // The negative and NaN samples are expected to count as 0, hence two zeros here; a NaN would
  // also break the sort's ordering.
  all.insert(all.end(), {1e9, 0.0, 0.0});
  std::sort(all.begin(), all.end());
  EXPECT_EQ(h.count(), all.size());
  for (double p : {1.0, 50.0, 90.0, 99.0}) {
    // Nearest rank: for p = 50 of 200003 samples, ceil(100001.5) is 100002, so index 100001.
    const double exact = all[static_cast<size_t>(std::ceil(p / 100.0 * double(all.size()))) - 1];
    EXPECT_NEAR(h.percentile(p), exact, exact * 0.01) << p;
  }
  static_assert(sizeof(FrameTimeHistogram) < 8 * 1024, "a run of any length costs the same");
  EXPECT_EQ(FrameTimeHistogram().percentile(50), 0.0);
}
