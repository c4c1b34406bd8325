#pragma once
// The quality table: levels 0 (lowest) to 5 (highest), and 6, the level the game
// starts with, meaning "choose for this device" (it renders like level 4 until chosen).
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

struct QualityLevel {
  std::string name;
  RenderQuality render;
};

inline constexpr int kQualityAutomatic = 6;

const std::vector<QualityLevel>& qualityLevels();
}  // namespace engine
