#pragma once
// The first scene of a run: picks the quality level for this machine, keeps the
// screen awake, asks for 120 frames per second and hands over to the loading scene.
#include <string>

#include "engine/component.hpp"

// What the automatic choice reads from the system.
struct QualityReadout {
  int fillRate = -1;  // megapixels per second; negative: not reported
  int shaderLevel = 0;
  int systemMemoryMB = 0;
  int graphicsMemoryMB = 0;
  int processors = 1;
  int width = 0, height = 0;
};

struct QualityChoice {
  int fillRate = 0;  // reported, or estimated when not
  float need = 0.f;
  int level = 0;
  std::string logLine;  // "Device Supported Quality: …"
};

// The level (0…5) a device with these readouts gets.
QualityChoice chooseQuality(const QualityReadout& r);

class SplashController : public engine::Component {
 public:
  static int overallQuality;

  void onCreate() override;
  void onStart() override;
  void SelectAutomaticQuality();
  void loadGame();
};
