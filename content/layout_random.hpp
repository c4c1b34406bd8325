#pragma once
// A small seeded generator for the content build; kept apart from the engine's
// shared generator so tools that reseed that one never change the city.
#include <cstdint>

namespace content {

class LayoutRandom {
 public:
  explicit LayoutRandom(uint64_t seed) : s_(seed) {}
  uint32_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
  }
  // Uniform in [0, 1).
  float unit() { return float(next() >> 8) * (1.f / 16777216.f); }
  float range(float a, float b) { return a + (b - a) * unit(); }
  // Uniform integer in [a, b).
  int range(int a, int b) { return b <= a ? a : a + int(next() % uint32_t(b - a)); }

 private:
  uint64_t s_;
};

}  // namespace content
