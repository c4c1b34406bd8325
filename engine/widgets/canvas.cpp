/*
 * Turns a screen size into a canvas scale, blending the width and height ratios as logarithms.
 */
#include "engine/widgets/canvas.hpp"

#include <cmath>

namespace engine {

float Canvas::scaleFor(const Vec2& screen) const {
  if (!scaleWithScreen || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f ||
      screen.y <= 0.f)
    return 1.f;
  const float m = glm::clamp(matchWidthOrHeight, 0.f, 1.f);
  // 2560x720 over 1280x720 at match 0.5: logs 1 and 0, scale about 1.41.
  const float lw = std::log2(screen.x / referenceResolution.x);
  const float lh = std::log2(screen.y / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
