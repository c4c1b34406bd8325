/*
 * Applies quality settings to the renderer and answers the game's questions about the machine it
 * runs on, through SDL and the engine's clock. A level change and an explicit sample count both
 * end in one push, which joins the current level's table row with the sample count held here. The
 * renderer may be null or have no GPU, so calls that need a picture or a window test for that
 * first and fall back to a stored value, zero or a refusal.
 */
#include "engine/platform/platform.hpp"

#include <SDL.h>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <algorithm>
#include <cctype>

#include "engine/log.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// The system readouts are taken before the body runs, because setting the level looks at the
// graphics device name in them.
Platform::Platform(Renderer* renderer)
    : renderer_(renderer), info_(readSystemInfo(renderer && renderer->hasGpu())) {
  setQualityLevel(kQualityAutomatic);
}

namespace {
// Rasterising on the processor: multisampling there costs about as much as the rest of a frame.
bool softwareRasteriser(const std::string& device) {
  std::string d = device;
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
  return d.find("llvmpipe") != std::string::npos || d.find("softpipe") != std::string::npos ||
         d.find("swrast") != std::string::npos || d.find("software") != std::string::npos;
}
}  // namespace

void Platform::setQualityLevel(int level) {
  // Clamping keeps level_ a valid index into the quality table: 9 becomes 6, -1 becomes 0.
  level_ = std::clamp(level, 0, kQualityAutomatic);
  antiAliasing_ = quality().render.msaaSamples;
  // At any level: on the processor, multisampling would cost more than the whole frame.
  if (softwareRasteriser(info_.graphicsDevice)) antiAliasing_ = 0;
  pushQuality();
}

void Platform::setAntiAliasing(int samples) {
  antiAliasing_ = std::max(samples, 0);
  pushQuality();
}

void Platform::pushQuality() {
  if (!renderer_) return;
  // A copy, so the sample count changes here without touching the table shared by all callers.
  RenderQuality q = quality().render;
  q.msaaSamples = antiAliasing_;
  renderer_->setQuality(q);
}

int Platform::targetFrameRate() const { return Engine::get().clock().targetFrameRate(); }
void Platform::setTargetFrameRate(int fps) { Engine::get().clock().setTargetFrameRate(fps); }

bool Platform::vsync() const { return renderer_ && renderer_->hasGpu() ? renderer_->vsync() : vsyncHeadless_; }
void Platform::setVsync(bool on) {
  // Stored even with a renderer, but read back only when there is no GPU.
  vsyncHeadless_ = on;
  if (renderer_) renderer_->setVsync(on);
}

SystemInfo Platform::systemInfo() const {
  // The rest was read once at construction; only the picture size is taken afresh, since the
  // window can change.
  SystemInfo s = info_;
  s.screenWidth = screenWidth();
  s.screenHeight = screenHeight();
  return s;
}

int Platform::screenWidth() const { return renderer_ ? renderer_->width() : 0; }
int Platform::screenHeight() const { return renderer_ ? renderer_->height() : 0; }

PlatformId Platform::platform() const {
#if defined(__ANDROID__)
  return PlatformId::android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return PlatformId::ios;
#else
  return PlatformId::macDesktop;
#endif
#elif defined(_WIN32)
  return PlatformId::windowsDesktop;
#elif defined(__linux__)
  return PlatformId::linuxDesktop;
#else
  return PlatformId::other;
#endif
}

bool Platform::isMobile() const {
  const PlatformId p = platform();
  return p == PlatformId::android || p == PlatformId::ios;
}

std::string Platform::platformName() const { return SDL_GetPlatform(); }

void Platform::setScreenSleep(bool allowed) {
  sleepAllowed_ = allowed;
  if (!renderer_ || !renderer_->hasGpu()) return;  // no video system without a window
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool Platform::acceptableUrl(const std::string& url) {
  const size_t colon = url.find(':');
  // The first colon ends the scheme, which must start with a letter: "mailto:x" passes, ":x" and
  // "1a:x" do not.
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  if (colon + 1 >= url.size()) return false;
  // Bytes above 0x7f pass, so unescaped UTF-8 is accepted.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Platform::openUrl(const std::string& url) {
  if (!acceptableUrl(url)) {
    logWarning("link refused: '", url, "'");
    return false;
  }
  if (!renderer_ || !renderer_->hasGpu()) {
    logInfo("link not opened in a run without a window: ", url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    logWarning("cannot open '", url, "': ", SDL_GetError());
    return false;
  }
  return true;
}

void Platform::quit() { Engine::get().requestQuit(); }

}  // namespace engine
