#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The engine's one process-wide random generator (xorshift128, seedable).
class Random {
 public:
  static Random& shared();
  void seed(int32_t seed);
  // Uniform integer in [a, b); a when b <= a.
  int32_t range(int32_t a, int32_t b);
  // Uniform float in [0, 1).
  float value();
  // Uniform float in [a, b].
  float range(float a, float b);
  // Replaces the generator's raw 32-bit output (tests inject draws); empty restores it.
  void setSource(std::function<uint32_t()> source) { source_ = std::move(source); }

 private:
  uint32_t next();
  std::function<uint32_t()> source_;
  uint32_t s_[4] = {123456789u, 362436069u, 521288629u, 88675123u};
};

}  // namespace engine
