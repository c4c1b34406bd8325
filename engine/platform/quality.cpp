#include "engine/platform/quality.hpp"

namespace engine {

const std::vector<QualityLevel>& qualityLevels() {
  // Draw distance decides most of the frame time in the city; scale and
  // multisampling decide the fill cost.
  static const std::vector<QualityLevel> levels = {
      {"Lowest", {0.5f, 0, 250.f}},  {"Low", {0.67f, 0, 350.f}},  {"Medium", {0.8f, 0, 450.f}},
      {"High", {1.f, 2, 550.f}},     {"Higher", {1.f, 4, 700.f}}, {"Highest", {1.f, 8, 900.f}},
      {"Automatic", {1.f, 4, 700.f}},
  };
  return levels;
}

}  // namespace engine
