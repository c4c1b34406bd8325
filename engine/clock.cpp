#include "engine/clock.hpp"

#include <algorithm>

namespace engine {

int GameClock::beginFrame(double realDelta) {
  realDelta = std::max(0.0, realDelta);
  realTime_ += realDelta;
  unscaledDelta_ = static_cast<float>(std::min<double>(realDelta, maxDelta_));
  delta_ = unscaledDelta_ * timeScale_;
  time_ += delta_;
  accumulator_ += delta_;
  int steps = 0;
  // A small epsilon so that 50 frames of 0.02 s give exactly 50 steps.
  while (accumulator_ + 1e-9 >= fixedStep_ && steps < maxSteps_) {
    accumulator_ -= fixedStep_;
    ++steps;
  }
  if (steps == maxSteps_ && accumulator_ > fixedStep_) accumulator_ = 0.0;  // drop the backlog
  return steps;
}

}  // namespace engine
