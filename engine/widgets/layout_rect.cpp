/*
 * Maps alignments to fractions and layout rectangles to sizes and canvas corners.
 */
#include "engine/widgets/layout_rect.hpp"

namespace engine {

Vec2 alignmentFactors(Alignment a) {
  const int i = static_cast<int>(a);
  // The enum's row-by-row order matters: MiddleRight is 5, giving (1, 0.5).
  return Vec2(float(i % 3) * 0.5f, 1.f - float(i / 3) * 0.5f);
}

void LayoutRect::setSize(const Vec2& s) {
  // Removes the anchor span: 300 wide across a 400 parent stores -100.
  size = s - (anchorMax - anchorMin) * parentSize_;
  rectSize_ = s;
}

void LayoutRect::canvasCorners(Vec2 out[4]) const {
  const Vec2 lo = rectMin(), hi = rectMax();
  const Vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(toCanvas_ * glm::vec3(local[i], 1.f));
}

}  // namespace engine
