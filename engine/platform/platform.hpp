#pragma once
// The platform seen from the game: quality levels, anti-aliasing, frame rate
// and vertical sync, system readouts, platform identity, screen sleep, URLs, quit.
// Reach it through Engine::get().system<Platform>().
#include <string>

#include "engine/engine.hpp"
#include "engine/platform/quality.hpp"
#include "engine/platform/system_info.hpp"

namespace engine {

class Renderer;

enum class PlatformId { linuxDesktop, windowsDesktop, macDesktop, android, ios, other };

class Platform : public EngineSystem {
 public:
  // `renderer` may be null (no picture at all); with a GPU renderer the GL
  // context must be current, for the graphics readouts.
  explicit Platform(Renderer* renderer);

  // Quality: 0..5, or 6 (automatic). Setting a level applies all of its settings
  // at once, anti-aliasing included. Out-of-range levels are clamped.
  int qualityLevel() const { return level_; }
  void setQualityLevel(int level);
  const QualityLevel& quality() const { return qualityLevels()[static_cast<size_t>(level_)]; }
  // Multisample count, 0 = off; kept until the next level change.
  int antiAliasing() const { return antiAliasing_; }
  void setAntiAliasing(int samples);

  // Frames per second to pace to (<= 0: as fast as possible).
  int targetFrameRate() const;
  void setTargetFrameRate(int fps);
  bool vsync() const;
  void setVsync(bool on);

  // Readouts; the screen size follows the window.
  SystemInfo systemInfo() const;
  int screenWidth() const;
  int screenHeight() const;

  PlatformId platform() const;
  bool isMobile() const;
  std::string platformName() const;

  // False: the screen never dims or sleeps while the game runs.
  void setScreenSleep(bool allowed);
  bool screenSleepAllowed() const { return sleepAllowed_; }

  // Opens a web or mail link with the system's handler (no shell is involved).
  // Refuses malformed links; never opens anything in a run without a window.
  bool openUrl(const std::string& url);
  // True when `url` has a scheme and no blanks or control characters.
  static bool acceptableUrl(const std::string& url);

  void quit();

 private:
  void pushQuality();
  Renderer* renderer_;
  SystemInfo info_;
  int level_ = kQualityAutomatic;
  int antiAliasing_ = 0;
  bool sleepAllowed_ = true;
  bool vsyncHeadless_ = false;
};

}  // namespace engine
