#pragma once
// The figures --timings prints at exit: the time from launch to the first frame
// of the garage, and the frame times (all frames, and those of driving).
#include <array>
#include <cstdint>
#include <string>

// Frame times in a fixed set of bins, so a run of any length keeps the same few
// kilobytes. Bins grow by 1 % from 1 µs; a percentile is exact to within that.
class FrameTimeHistogram {
 public:
  void add(double ms);
  size_t count() const { return count_; }
  // Nearest rank, given as the middle of its bin; 0 for none.
  double percentile(double p) const;

  static constexpr size_t kBins = 1600;  // 1 µs .. about 8 minutes

 private:
  std::array<uint32_t, kBins> bins_{};
  size_t count_ = 0;
};

class RunTimings {
 public:
  // `record`: keep frame times (--timings); without it frames cost nothing.
  explicit RunTimings(bool record = true);  // the launch: the process's start time
  void frameBegin();
  // `garage`: the frame showed the garage menu; `driving`: a mission was under way.
  void frameEnd(bool garage, bool driving);
  // A scene became active (the splash, the loading screen, the game scene).
  void sceneActive(const std::string& name);
  std::string report() const;

 private:
  bool record_;
  double launch_ = 0.0;       // seconds on the steady clock
  double frameStart_ = 0.0;
  double firstGarage_ = -1.0;  // seconds after launch
  FrameTimeHistogram all_, driving_;
  // Frames while the loading screen showed, and when each scene arrived (a
  // few, but only kept with --timings).
  FrameTimeHistogram loading_;
  bool inLoading_ = false;
  std::string scenes_;
};
