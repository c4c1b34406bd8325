#pragma once
// Touch controls that hold a named input axis: pedals and left/right buttons
// (AxisButton) and a steering wheel turned by dragging round its centre.
#include <string>

#include "engine/component.hpp"
#include "engine/widgets/pointer_handler.hpp"

namespace engine {

class AxisButton : public Component, public PointerHandler {
 public:
  std::string axis = "Vertical";
  float value = 1.f;  // written while held (the brake pedal: -1)
  float rate = 0.f;   // units per second towards value and back; 0: at once

  bool acceptsPointer() const override { return isActiveAndEnabled(); }
  void pointerDown(const PointerInfo&) override { ++held_; }
  void pointerUp(const PointerInfo&, bool) override { held_ = held_ > 0 ? held_ - 1 : 0; }
  bool held() const { return held_ > 0; }
  float current() const { return current_; }
  void onFrame() override;
  void onDisable() override;

 private:
  int held_ = 0;
  float current_ = 0.f;
};

class OnScreenWheel : public Component, public PointerHandler {
 public:
  std::string axis = "Horizontal";
  float maxAngle = 180.f;     // wheel degrees for full lock
  float returnSpeed = 360.f;  // degrees per second back to centre once let go

  bool acceptsPointer() const override { return isActiveAndEnabled(); }
  bool wantsDrag() const override { return true; }
  void pointerDown(const PointerInfo& p) override;
  void pointerUp(const PointerInfo&, bool) override { held_ = false; }
  void drag(const PointerInfo& p) override;
  void onFrame() override;
  void onDisable() override;
  float angle() const { return angle_; }  // positive: turned clockwise (right)

 private:
  Vec2 centreOnScreen(const PointerInfo& p) const;
  bool held_ = false;
  float angle_ = 0.f;
  float lastPointerAngle_ = 0.f;
};

}  // namespace engine
