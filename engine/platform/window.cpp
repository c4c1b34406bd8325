#include "engine/platform/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {
#if defined(__EMSCRIPTEN__)
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif
}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL may settle on a driver that shows nothing; that is only
  // wanted when asked for by name (tests and screenshots run offscreen on purpose).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string chosen = driver ? driver : "";
  if ((chosen == "offscreen" || chosen == "dummy" || chosen == "evdev") && !(asked && chosen == asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "the video system could only offer '" + chosen + "'";
    return nullptr;
  }
  const char* dialect = SDL_getenv("STOPLINE_GL");
  const bool es = kBrowser || o.gles || (dialect && std::string(dialect) == "es");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, es ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own buffers
  const int w = o.width > 0 ? o.width : 1280, h = o.height > 0 ? o.height : 720;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> win(new Window());
  win->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  win->context_ = SDL_GL_CreateContext(win->window_);
  if (!win->context_) {
    error = std::string("cannot create an ") + (es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
            " context: " + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(win->window_, win->context_);
  win->fullscreen_ = o.fullscreen;
  win->setVsync(o.vsync);
  return win;
}

Window::~Window() {
  // The context goes before its window, and the video subsystem last, as both depend on it.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::pixelWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::pixelHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    logWarning("fullscreen switch refused: ", SDL_GetError());
}

bool Window::setVsync(bool on) {
  // A page's frames come with the display's refresh, whatever is asked.
  if (kBrowser) {
    vsync_ = true;
    return on;
  }
  // Adaptive sync first (tears rather than halves the rate when late), then plain.
  if (on && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0)) {
    vsync_ = true;
    return true;
  }
  if (!on && SDL_GL_SetSwapInterval(0) == 0) {
    vsync_ = false;
    return true;
  }
  return false;
}

// 0 covers a failed lookup as well as a display mode for which SDL knows no rate.
int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

bool Window::handleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    Engine::get().requestQuit();
    return true;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
      e.window.windowID == SDL_GetWindowID(window_)) {
    Engine::get().requestQuit();
    return true;
  }
  // A held key sends repeats; without the repeat test, holding F11 would keep switching back and
  // forth.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
    toggleFullscreen();
    return true;
  }
  // Size changes need nothing here: the renderer reads the picture size every frame.
  return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
}

double FramePacer::delay(double now, int targetFps, int syncedHz) {
  if (targetFps <= 0 || (syncedHz > 0 && targetFps >= syncedHz)) {
    next_ = -1.0;
    return 0.0;
  }
  const double period = 1.0 / targetFps;
  if (next_ < 0.0 || now - next_ > kMaxBacklogPeriods * period) {
    next_ = now;  // first frame, or a stall: no catching up on it
    return 0.0;
  }
  next_ += period;
  return std::max(0.0, next_ - now);
}

void FramePacer::wait(int targetFps, int syncedHz) {
  if (kBrowser) return;  // the page calls each frame at its refresh; a wait there would spin
  using Clock = std::chrono::steady_clock;
  const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  const double left = delay(now, targetFps, syncedHz);
  if (left > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

}  // namespace engine
