#pragma once
#include <string>

#include "engine/component.hpp"

// A frame-time readout in the top-left corner.
class FPSDisplay : public engine::Component {
 public:
  float deltaTime = 0.f;  // smoothed frame time, seconds

  void onStart() override;
  void onFrame() override;
  void onGui() override;

  // "16.7 ms (60 fps)" for a smoothed frame time of 1/60 s.
  static std::string readout(float deltaTime);
  // Text height for a screen `screenHeight` pixels high.
  static int fontSizeFor(int screenHeight) { return (screenHeight * 2) / 100; }
};
