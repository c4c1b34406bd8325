/*
 * Four 32-bit words of state feed one stream of draws, and value and both range functions take
 * theirs through next(), so the order of calls decides what a given seed yields.
 */
#include "engine/random.hpp"

namespace engine {

Random& Random::shared() {
  static Random r;
  return r;
}

void Random::seed(int32_t seed) {
  // Spread the seed over the state with splitmix32 steps so that near seeds differ.
  uint32_t x = static_cast<uint32_t>(seed);
  for (auto& s : s_) {
    x += 0x9E3779B9u;
    uint32_t z = x;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    s = z ^ (z >> 16);
    // An all-zero state would make next() return zero forever.
    if (s == 0) s = 1;
  }
}

uint32_t Random::next() {
  if (source_) return source_();
  uint32_t t = s_[3];
  uint32_t s = s_[0];
  s_[3] = s_[2];
  s_[2] = s_[1];
  s_[1] = s;
  t ^= t << 11;
  t ^= t >> 8;
  s_[0] = t ^ s ^ (s >> 19);
  return s_[0];
}

int32_t Random::range(int32_t a, int32_t b) {
  if (b <= a) return a;
  // Widened first, because b - a can exceed 32 signed bits.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int32_t>(a + static_cast<int64_t>(next() % span));
}

float Random::value() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

// Dividing by the largest 24-bit value lets the result reach b.
float Random::range(float a, float b) { return a + (b - a) * (static_cast<float>(next() >> 8) / 16777215.0f); }

}  // namespace engine
