#pragma once
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

// Root of a widget tree drawn over the cameras. Its units follow the reference
// resolution: the scale is the screen's size over it, blended between width
// (match 0) and height (match 1) geometrically, so 16:9, 19.5:9 and 4:3 all fit.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.f, 720.f};
  float matchWidthOrHeight = 0.5f;
  bool scaleWithScreen = true;  // false: one unit is one pixel
  int sortOrder = 0;            // higher draws later, over lower ones

  float scaleFor(const Vec2& screenPixels) const;
  // Set by the last layout pass.
  float scale() const { return scale_; }
  float scale_ = 1.f;
};

}  // namespace engine
