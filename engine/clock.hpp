#pragma once
#include <cstdint>

namespace engine {

// Game time. Physics steps, timers and game-time waits use the scaled clock;
// widgets and real-time waits use real time.
class GameClock {
 public:
  static constexpr float kFixedStep = 0.02f;

  // Starts a frame that took `realDelta` seconds of wall time. Returns the
  // number of fixed steps due this frame (bounded by maxStepsPerFrame).
  int beginFrame(double realDelta);

  float deltaTime() const { return delta_; }          // scaled, clamped
  float unscaledDeltaTime() const { return unscaledDelta_; }
  double time() const { return time_; }               // scaled game seconds since start
  double realTime() const { return realTime_; }       // wall seconds since start
  float fixedStep() const { return fixedStep_; }
  void setFixedStep(float s) { fixedStep_ = s; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }

  int maxStepsPerFrame() const { return maxSteps_; }
  void setMaxStepsPerFrame(int n) { maxSteps_ = n < 1 ? 1 : n; }
  // A frame longer than this counts as this long (a stall does not explode physics).
  void setMaxFrameDelta(float s) { maxDelta_ = s; }

  int targetFrameRate() const { return targetFps_; }  // <= 0: as fast as possible
  void setTargetFrameRate(int fps) { targetFps_ = fps; }

  void reset() { *this = GameClock(); }

 private:
  float fixedStep_ = kFixedStep;
  float timeScale_ = 1.f;
  float delta_ = 0.f;
  float unscaledDelta_ = 0.f;
  float maxDelta_ = 1.f / 3.f;
  double time_ = 0.0;
  double realTime_ = 0.0;
  double accumulator_ = 0.0;
  int maxSteps_ = 8;
  int targetFps_ = 60;
};

}  // namespace engine
