#pragma once
// Renderer for OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2): the same calls and
// shaders on both, the shader header chosen from the context at start-up. The 3D picture is drawn at the quality's render
// scale and multisampling, then scaled into a window-sized picture that also
// takes the screen-space lists and is kept for screenshots until the next frame.
#include <memory>
#include <string>

#include "engine/platform/window.hpp"
#include "engine/render/gl_api.hpp"
#include "engine/render/gl_resources.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

struct GpuInfo {
  std::string vendor, renderer, version, shadingLanguage;
  int maxSamples = 0;
  bool es = false;  // an OpenGL ES (or WebGL) context
};

class GlRenderer : public Renderer {
 public:
  // Takes the window whose context is current. Null with `error` set on failure.
  static std::unique_ptr<GlRenderer> create(std::unique_ptr<Window> window, std::string& error);
  ~GlRenderer() override;

  bool hasGpu() const override { return true; }
  int width() const override;
  int height() const override;
  Window& window() { return *window_; }
  const GpuInfo& gpuInfo() const { return info_; }
  // Frame pacing to the clock's target rate (off for benchmarks).
  void setPacing(bool on) { pacing_ = on; }
  std::shared_ptr<Texture> capture() override;

 protected:
  void beginDraw() override;
  void drawCamera(CameraPass& pass) override;
  void drawUi(const UiDrawList& list) override;
  void present() override;
  void applyVsync(bool on) override;
  void upload(Mesh& mesh) override;
  void upload(Texture& texture) override;

 private:
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0, samples = 0;
  };
  struct SurfaceProgram {
    GLuint id = 0;
    GLint model, viewProjection, normalMatrix, uvScale, uvOffset, color, emission, texture, unlit, sunDirection,
        sunColor, ambient, eye, fog, fogColor, fogStart, fogEnd;
  };
  GlRenderer() = default;
  bool init(std::string& error);
  bool buildSurface(SurfaceProgram& p, bool textured, std::string& error);
  // The untextured or the textured surface program, made current when it is not.
  SurfaceProgram& useSurface(bool textured);
  void drawSky(const CameraPass& pass);
  void drawSkyTriangle(const Mat4& inverseViewProjection, const Vec3& top, const Vec3& horizon);
  void ensureTarget(Target& t, int w, int h, int samples, bool depth);
  static void freeTarget(Target& t);
  void resolvePicture();
  void drawItem(const DrawItem& item);
  void drawLines(const CameraPass& pass);
  void drawPictures(const CameraPass& pass);
  void drawList(const UiDrawList& list);

  std::unique_ptr<Window> window_;
  std::unique_ptr<GlResources> res_;
  GpuInfo info_;
  GlDialect dialect_;
  SurfaceProgram surface_[2];  // [0] untextured, [1] textured
  int currentSurface_ = -1;
  GLuint skyProgram_ = 0, uiProgram_ = 0;
  GLint skyInverse_ = -1, skyTop_ = -1, skyHorizon_ = -1, uiScreen_ = -1;
  GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  Target composite_, scene_, resolve_;
  bool direct_ = true;       // the 3D picture is drawn straight into the window-sized one
  bool sceneDrawn_ = false;  // this frame
  GLuint skyReadyFor_ = 0;   // the picture the sky was first drawn into
  bool pacing_ = true;
  Mesh lines_;
  FramePacer pacer_;
};

}  // namespace engine
