#pragma once
// The figures --timings prints at exit: the time from launch to the first frame
// of the garage, and the frame times (all frames, and those of driving).
#include <string>
#include <vector>

class RunTimings {
 public:
  RunTimings();  // the launch: the process's start time where the system tells it
  void frameBegin();
  // `garage`: the frame showed the garage menu; `driving`: a mission was under way.
  void frameEnd(bool garage, bool driving);
  // A scene became active (the splash, the loading screen, the game scene).
  void sceneActive(const std::string& name);
  std::string report() const;

  // Median and 99th percentile (nearest rank) of `ms`; 0 for none.
  static double percentile(std::vector<double> ms, double p);

 private:
  double launch_ = 0.0;       // seconds on the steady clock
  double frameStart_ = 0.0;
  double firstGarage_ = -1.0;  // seconds after launch
  std::vector<double> all_, driving_;
  // Frames while the loading screen showed, and when each scene arrived.
  std::vector<double> loading_;
  bool inLoading_ = false;
  std::string scenes_;
};
