#pragma once
#include <string>

namespace engine {

// What the machine reports about itself. Values the system does not tell are
// marked: graphics memory 0 with graphicsMemorySource "not reported", shader
// level 0 without graphics, pixel fill rate always −1 (no driver reports it).
struct SystemInfo {
  int processorCount = 1;
  int systemMemoryMB = 0;
  int graphicsMemoryMB = 0;
  std::string graphicsMemorySource = "not reported";
  int shaderLevel = 0;  // 50 ≈ GLSL 4.x, 40 ≈ GLSL 1.30–3.30, 30 ≈ GLSL 1.10–1.20
  int pixelFillRate = -1;
  std::string graphicsDevice;  // "" without graphics
  std::string shadingLanguage;
  int screenWidth = 0, screenHeight = 0;  // the game's picture in pixels
  int displayWidth = 0, displayHeight = 0;  // the monitor, 0 when unknown (headless)
};

// Shader level from a GL_SHADING_LANGUAGE_VERSION string ("4.50 - build ..."); 0 when unreadable.
int shaderLevelFromGlsl(const std::string& version);

// Processor count and memory always; with `withGraphics` also the current GL
// context's device, shader level and memory (needs a current context).
SystemInfo readSystemInfo(bool withGraphics);

}  // namespace engine
