#pragma once
// Groups that place their children in a row or a column, and a fitter that
// sizes a rectangle to its content.
#include "engine/component.hpp"
#include "engine/widgets/layout_rect.hpp"

namespace engine {

// Children get their preferred size (a child group: its content; text: its
// measure; anything else: its own rectangle), laid out in child order.
class LayoutGroup : public Component {
 public:
  float spacing = 0.f;
  Vec4 padding{0.f};  // left, right, top, bottom
  Alignment childAlignment = Alignment::UpperLeft;
  // Share the spare room along the row (or column) / fill the other direction.
  bool expandChildWidth = false;
  bool expandChildHeight = false;

  virtual bool horizontal() const = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  bool horizontal() const override { return true; }
};

// Stacks children from the top down.
class VerticalLayoutGroup : public LayoutGroup {
 public:
  bool horizontal() const override { return false; }
};

enum class FitMode { Unconstrained, PreferredSize };

class ContentFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

// Clips drawing and pointer hits of its descendants to its rectangle.
class ClipRect : public Component {};

}  // namespace engine
