#pragma once
#include "engine/component.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/pointer_handler.hpp"

namespace engine {

// A horizontally scrolling strip: sits on the viewport; dragging anywhere on it
// (buttons included, once the pointer has moved) slides `content`'s anchored
// position, with inertia after release. The game may set that position itself.
class ScrollStrip : public Component, public PointerHandler {
 public:
  Ref<LayoutRect> content;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second

  bool acceptsPointer() const override { return isActiveAndEnabled(); }
  bool wantsDrag() const override { return true; }
  void dragBegin(const PointerInfo& p) override;
  void drag(const PointerInfo& p) override;
  void dragEnd(const PointerInfo& p) override;
  void onDisable() override;

  // Inertia, once per frame in real seconds (called by the widget system).
  void step(float realDt);
  float velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }

 private:
  void moveTo(float x);
  float unitsPerPixel(const PointerInfo& p) const;
  bool dragging_ = false;
  float velocity_ = 0.f;  // canvas units per second
  float minX_ = 0.f, maxX_ = 0.f;
  double lastDragTime_ = 0.0;
};

}  // namespace engine
