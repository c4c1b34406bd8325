/*
 * Gathers what SDL and the current GL context tell about the machine into one SystemInfo.
 * Processor and memory figures come first, and the graphics part runs only on request because its
 * GL queries need a current context. Graphics memory is tried through one vendor extension after
 * another until one gives a positive figure; if none does, the struct's defaults stay.
 */
#include "engine/platform/system_info.hpp"

#include <SDL.h>

#include "engine/render/gl_api.hpp"
#if !defined(__EMSCRIPTEN__)
#include <epoxy/glx.h>
#endif

#include <cstdio>
#include <cstring>

namespace engine {

namespace {
void readGraphicsMemory(SystemInfo& s) {
#if defined(__EMSCRIPTEN__)
  (void)s;  // a page is told nothing about the graphics memory
#else
  constexpr GLenum kNvxDedicatedKB = 0x9047;    // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
  constexpr GLenum kAtiTextureFreeKB = 0x87FC;  // GL_TEXTURE_FREE_MEMORY_ATI
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    GLint kb = 0;
    glGetIntegerv(kNvxDedicatedKB, &kb);
    if (kb > 0) {
      // The extension reports kilobytes: 8388608 becomes 8192 MB.
      s.graphicsMemoryMB = kb / 1024;
      s.graphicsMemorySource = "GL_NVX_gpu_memory_info";
      return;
    }
  }
  if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    GLint kb[4] = {0, 0, 0, 0};
    glGetIntegerv(kAtiTextureFreeKB, kb);  // free texture memory: the nearest this one tells
    if (kb[0] > 0) {
      s.graphicsMemoryMB = kb[0] / 1024;
      s.graphicsMemorySource = "GL_ATI_meminfo (free)";
      return;
    }
  }
  // The Mesa renderer query exists for GLX contexts only.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The tests run left to right: the driver name is null before SDL's video starts, and GLX is
  // asked only under X11 with a GLX context current.
  if (driver && std::strcmp(driver, "x11") == 0 && glXGetCurrentContext()) {
    Display* dpy = glXGetCurrentDisplay();
    if (dpy && epoxy_has_glx_extension(dpy, DefaultScreen(dpy), "GLX_MESA_query_renderer")) {
      unsigned int mb = 0;
      if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &mb) && mb > 0) {
        // This query already answers in megabytes, so nothing is divided.
        s.graphicsMemoryMB = static_cast<int>(mb);
        s.graphicsMemorySource = "GLX_MESA_query_renderer";
      }
    }
  }
#endif
}
}  // namespace

int shaderLevelFromGlsl(const std::string& version) {
  int major = 0, minor = 0;
  // Text after the numbers is ignored: "4.50 - build" gives 450 and so level 50, "1.20" gives 120
  // and level 30. A string that starts with letters yields 0.
  if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) < 1 || major <= 0) return 0;
  const int v = major * 100 + minor;
  if (v >= 400) return 50;
  if (v >= 130) return 40;
  if (v >= 110) return 30;
  return 20;
}

SystemInfo readSystemInfo(bool withGraphics) {
  SystemInfo s;
  s.processorCount = SDL_GetCPUCount();
  s.systemMemoryMB = SDL_GetSystemRAM();
  if (withGraphics) {
    const auto* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    const auto* dev = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on an error, and a std::string must not be built from null.
    s.shadingLanguage = glsl ? glsl : "";
    s.graphicsDevice = dev ? dev : "";
    s.shaderLevel = shaderLevelFromGlsl(s.shadingLanguage);
    readGraphicsMemory(s);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
      s.displayWidth = mode.w;
      s.displayHeight = mode.h;
    }
  }
  return s;
}

}  // namespace engine
