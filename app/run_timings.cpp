/*
 * Measures start-up and frame times for the --timings report. RunTimings places the process launch
 * on the steady clock, so later readings give seconds since launch by subtraction. frameBegin and
 * frameEnd must bracket each frame; frameEnd sorts the duration into histograms, from which report
 * reads percentiles.
 */
#include "app/run_timings.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/platform/host.hpp"

namespace {

double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How long ago the process started, from /proc (start time in clock ticks after
// boot) and the boot-time clock; the loader and static set-up count too.
double secondsSinceProcessStart() {
  if (const double page = engine::hostSecondsSinceOpen(); page >= 0.0) return page;
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0.0;
  // Fields after the command name, which is in parentheses and may hold spaces.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  // Skips the parenthesis and the blank, so the first word read is field 3 and the loop can count
  // in the file's own numbering up to the start time, field 22.
  std::istringstream rest(stat.substr(close + 2));
  std::string f;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && rest >> f; ++i)
    if (i == 22) start = std::stoull(f);
  const long hz = sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (start == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0.0;
  // With 1000.5 s since boot and a start at tick 100000 of 100 per second, the process is 0.5 s
  // old. An age outside 0 to 60 s is dropped as 0.
  const double since = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9 - double(start) / double(hz);
  return since >= 0.0 && since < 60.0 ? since : 0.0;
}

}  // namespace

namespace {
constexpr double kFirstBinMs = 0.001;
const double kLogGrowth = std::log(1.01);
}  // namespace

void FrameTimeHistogram::add(double ms) {
  size_t bin = 0;
  // A 10 ms frame gives ln(10000) / ln(1.01) = 925.6, so bin 925; percentile returns that bin's
  // middle, about 9.99 ms.
  if (ms > kFirstBinMs) bin = static_cast<size_t>(std::log(ms / kFirstBinMs) / kLogGrowth);
  if (!(bin < kBins)) bin = kBins - 1;  // also catches NaN
  // A full bin stays at its maximum instead of wrapping to zero.
  if (bins_[bin] != UINT32_MAX) ++bins_[bin];
  ++count_;
}

double FrameTimeHistogram::percentile(double p) const {
  if (count_ == 0) return 0.0;
  // For p = 99 and 250 frames, 247.5 rounds up to rank 248. The lower limit of 1 makes p = 0 mean
  // the first filled bin.
  const size_t rank = std::clamp<size_t>(static_cast<size_t>(std::ceil(p / 100.0 * double(count_))), 1, count_);
  size_t seen = 0;
  for (size_t b = 0; b < kBins; ++b) {
    seen += bins_[b];
    if (seen >= rank) return kFirstBinMs * std::exp((double(b) + 0.5) * kLogGrowth);
  }
  return kFirstBinMs * std::exp((double(kBins) - 0.5) * kLogGrowth);
}

RunTimings::RunTimings(bool record) : record_(record), launch_(steadyNow() - secondsSinceProcessStart()) {}

void RunTimings::frameBegin() {
  if (record_) frameStart_ = steadyNow();
}

void RunTimings::frameEnd(bool garage, bool driving) {
  if (!record_) return;
  const double now = steadyNow();
  const double ms = (now - frameStart_) * 1000.0;
  all_.add(ms);
  if (driving) driving_.add(ms);
  if (inLoading_) loading_.add(ms);
  // The negative start value marks "not seen yet", so later garage frames leave the time alone;
  // report prints -1.000 if none came.
  if (garage && firstGarage_ < 0.0) firstGarage_ = now - launch_;
}

void RunTimings::sceneActive(const std::string& name) {
  inLoading_ = name == "Loading" || name == "LoadingScene";
  if (!record_) return;
  char b[96];
  std::snprintf(b, sizeof b, "%s%s@%.3f", scenes_.empty() ? "" : ",", name.c_str(), steadyNow() - launch_);
  scenes_ += b;
}

std::string RunTimings::report() const {
  char b[320];
  std::snprintf(b, sizeof b,
                "TIMINGS garage_s=%.3f frames=%zu frame_median_ms=%.2f frame_p99_ms=%.2f driving_frames=%zu "
                "driving_median_ms=%.2f driving_p99_ms=%.2f",
                firstGarage_, all_.count(), all_.percentile(50), all_.percentile(99), driving_.count(),
                driving_.percentile(50), driving_.percentile(99));
  std::string out = b;
  if (loading_.count() > 0) {
    std::snprintf(b, sizeof b, " loading_frames=%zu loading_median_ms=%.2f loading_p99_ms=%.2f", loading_.count(),
                  loading_.percentile(50), loading_.percentile(99));
    out += b;
  }
  if (!scenes_.empty()) out += " scenes=" + scenes_;
  return out;
}
