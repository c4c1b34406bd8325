#pragma once
// The city's solid parts: buildings that stop the bus, and the ring of steep
// hills along the land's edges that holds it in (the sea is the east edge).
#include <vector>

#include "content/city_layout.hpp"
#include "engine/scene.hpp"

namespace content {

struct CityEdge {
  static constexpr float kInset = 15.f;    // the hills' foot, inside the map frame
  static constexpr float kHeight = 30.f;   // their crest
  static constexpr float kDepth = 500.f;   // how far out they reach, past the fog
  static constexpr float kSeaReach = 900.f;  // north and south they run out this far over the sea
  // The hills as upright boxes (base centre, half sizes, height), west, south, north.
  struct Block {
    Vec3 base;
    Vec2 half;
    float height;
  };
  static std::vector<Block> blocks(const CityLayout& c);
};

// Static colliders: one box per building under "Buildings", the hills under "CityEdge".
void solidCity(engine::Scene& s, const CityLayout& c);

}  // namespace content
