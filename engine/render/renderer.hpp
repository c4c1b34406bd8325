#pragma once
// The renderer: cameras by depth, then the screen-space lists submitted this
// frame. Visibility is decided here on the CPU, so the null renderer used by
// headless runs reports the same visibility as the GL one.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ref.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/lighting.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace engine {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class Scene;

// What the quality level asks of the renderer.
struct RenderQuality {
  float renderScale = 1.f;     // 3D picture resolution relative to the window
  int msaaSamples = 4;         // 0 or 1: no multisampling
  float drawDistance = 600.f;  // nothing farther is drawn; fog ends here
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;  // null for static batches (colours in the vertices)
  const Texture* texture = nullptr;
  bool unlit = false;
  Mat4 world{1.f};
  bool mirrored = false;
  float distance = 0.f;  // from the camera, for sorting transparent things
};

// A screen-space picture a camera draws after its 3D picture; pixels from the top-left.
struct ScreenQuad {
  float x = 0, y = 0, w = 0, h = 0;
  Color color{1.f};
  std::shared_ptr<Texture> texture;
};

struct LineItem {
  std::vector<Vec3> points;
  float width = 1.f;
  Color color{1.f};
};

// One camera's share of a frame.
struct CameraPass {
  const Camera* camera = nullptr;
  Mat4 view{1.f}, projection{1.f};
  Vec3 eye{0.f};
  float farClip = 1000.f;
  int x = 0, y = 0, width = 0, height = 0;  // viewport in picture pixels, from bottom-left
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  // far to near
  std::vector<LineItem> lines;
  std::vector<ScreenQuad> pictures;  // over this camera's picture, in order
  LightingState lighting;
};

class Texture;

class Renderer : public EngineSystem {
 public:
  struct Stats {
    int cameras = 0;
    int visibleRenderers = 0;  // renderers that some camera sees
    int drawCalls = 0;
    long long triangles = 0;
    int staticBatches = 0;
    int batchRebuilds = 0;
  };

  virtual bool hasGpu() const = 0;
  // Size of the window's picture in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  void setQuality(const RenderQuality& q) { quality_ = q; }
  const RenderQuality& quality() const { return quality_; }
  void setVsync(bool on) { vsync_ = on; applyVsync(on); }
  bool vsync() const { return vsync_; }

  // Appends a screen-space list to this frame's overlay; lists draw in the order given.
  void submitUi(const UiDrawList& list);

  void render(Scene& scene) override;
  void endFrame() override;
  // Merges the static batches of a scene about to show and copies its meshes
  // and textures to the GPU, so its first frame draws what is already there.
  bool prepareScene(Scene& next, std::chrono::steady_clock::time_point deadline) override;
  const Stats& stats() const { return stats_; }

  // The last finished frame, bottom row first; null without a GPU.
  virtual std::shared_ptr<Texture> capture() { return nullptr; }
  bool saveScreenshot(const std::string& path);

 protected:
  virtual void beginDraw() {}
  virtual void drawCamera(CameraPass& /*pass*/) {}
  virtual void drawUi(const UiDrawList& /*list*/) {}
  virtual void present() {}
  virtual void applyVsync(bool) {}
  // Copies to the GPU ahead of the first draw (no-ops without one).
  virtual void upload(Mesh& /*mesh*/) {}
  virtual void upload(Texture& /*texture*/) {}
  // Pixel size of the 3D picture (the window scaled by the render scale).
  int pictureWidth() const;
  int pictureHeight() const;
  Stats stats_;

 private:
  void collect(Scene& scene);
  // A frame's visibility alone, where nothing is drawn.
  void markOnly(class StaticBatches& batches);
  // Viewport, matrices and eye of a camera's pass.
  void place(CameraPass& pass, const Camera& cam) const;
  RenderQuality quality_;
  bool vsync_ = true;
  UiDrawList ui_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_, statics_;
  std::vector<MeshRenderer*> live_;  // live and enabled at the last walk, in scene order
  std::vector<Camera*> liveCameras_;  // live at the last walk
  uint64_t liveStamp_ = 0, liveChanges_ = 0;
  std::vector<Ref<MeshRenderer>> seen_;  // marked seen by the last render
  void markSeen(MeshRenderer& r);
  std::vector<class LineRenderer*> lines_;
  // Small moving meshes of one texture drawn as one merged mesh a frame (the
  // cars' parts, the figures): reused frame to frame.
  std::vector<std::shared_ptr<Mesh>> merged_;
};

// No window and no GPU: visibility and statistics only (headless runs, tests).
class NullRenderer : public Renderer {
 public:
  NullRenderer(int w = 1280, int h = 720) : w_(w), h_(h) {}
  bool hasGpu() const override { return false; }
  int width() const override { return w_; }
  int height() const override { return h_; }
  void setSize(int w, int h) { w_ = w, h_ = h; }

 private:
  int w_, h_;
};

}  // namespace engine
