#pragma once
// A widget's rectangle inside its parent's rectangle. Layout space is in canvas
// units with y up; (0, 0) anchors are the parent's lower-left corner. Local scale
// and rotation (about z, degrees counter-clockwise) come from the object's transform.
#include <glm/mat3x3.hpp>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

// Nine-point alignment of text in its rectangle and of children in a layout group.
enum class Alignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
// x: 0 left, 0.5 centre, 1 right; y: 0 lower, 0.5 middle, 1 upper.
Vec2 alignmentFactors(Alignment a);

class LayoutRect : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.f};
  // Width and height beyond the span between the anchors: the size itself when
  // the anchors meet, a margin when they stretch.
  Vec2 size{100.f};

  // Set from code: the rectangle's size for its current parent (keeps anchors).
  void setSize(const Vec2& s);

  // Results of the last layout pass.
  Vec2 rectSize() const { return rectSize_; }
  Vec2 rectMin() const { return -pivot * rectSize_; }  // own space, origin at the pivot
  Vec2 rectMax() const { return (Vec2(1.f) - pivot) * rectSize_; }
  // The pivot in the parent's own space (also written to the transform's local position).
  Vec2 localPivotPosition() const { return pivotPos_; }
  // Own space to canvas units, and its inverse.
  const glm::mat3& toCanvas() const { return toCanvas_; }
  // Own rectangle's corners in canvas units: lower-left, lower-right, upper-right, upper-left.
  void canvasCorners(Vec2 out[4]) const;

  // Layout internals.
  Vec2 preferred_{0.f};
  Vec2 rectSize_{100.f};
  Vec2 pivotPos_{0.f};
  Vec2 parentSize_{0.f};
  glm::mat3 toCanvas_{1.f};
  bool placedByGroup_ = false;
  // The local rotation last laid out with, and its turn about z (identity: none).
  Quat turnSeen_{1.f, 0.f, 0.f, 0.f};
  float turnCos_ = 1.f, turnSin_ = 0.f;
};

}  // namespace engine
