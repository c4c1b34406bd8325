#pragma once
// The game window and its OpenGL 3.3 core or OpenGL ES 3.0 context (SDL). Works
// with a desktop display, with SDL_VIDEODRIVER=offscreen (EGL, no X server) and
// in a browser page (WebGL 2, always ES).
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title;  // the game names its window
  int width = 1280, height = 720;  // in window points; the picture may have more pixels (high DPI)
  bool fullscreen = false;
  bool vsync = true;
  // An OpenGL ES 3.0 context in place of desktop GL (also when STOPLINE_GL=es).
  bool gles = false;
};

class Window {
 public:
  // Null with `error` set when no display or no GL 3.3 context is available.
  static std::unique_ptr<Window> open(const WindowOptions& o, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // Picture size in pixels (high-DPI aware).
  int pixelWidth() const;
  int pixelHeight() const;
  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  // False when the driver refuses; the previous setting then stays.
  bool setVsync(bool on);
  bool vsync() const { return vsync_; }
  int refreshRate() const;  // Hz, 0 when unknown
  void swap();
  // Window events from the event loop: F11 toggles fullscreen, closing quits.
  // True when the event was one of these.
  bool handleEvent(const SDL_Event& e);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
};

// Sleeps so frames come no faster than the target rate (vertical sync may
// already do it). Deadlines stay on the grid of whole periods: a late frame is
// followed at once by the next one, which may then catch up with the grid, so a
// frame a little over its period costs no further period and no frame is lost.
class FramePacer {
 public:
  // targetFps <= 0: no waiting. `syncedHz` > 0: presenting already waits for that rate.
  void wait(int targetFps, int syncedHz = 0);
  // The seconds to wait at `now` (seconds on any steady clock), moving to the next deadline.
  double delay(double now, int targetFps, int syncedHz = 0);

  // Behind by more than this many periods (a stall, a load): the grid starts afresh.
  static constexpr double kMaxBacklogPeriods = 2.0;

 private:
  double next_ = -1.0;
};

}  // namespace engine
