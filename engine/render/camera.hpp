#pragma once
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/scene.hpp"

namespace engine {

class Scene;

// What a camera does with the picture before it draws.
enum class ClearMode { sky = 0, color = 1, depthOnly = 2, nothing = 3 };

// Draws the scene from its object's pose, looking along +Z. Cameras draw in
// increasing depth; a later one draws over the earlier pictures.
class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  // On screens narrower than this aspect the vertical angle widens so that the
  // picture stays as wide as at this aspect (0: the vertical angle is kept).
  float keepWidthAspect = 0.f;
  float nearClip = 0.3f;
  float farClip = 1000.f;
  float depth = 0.f;
  ClearMode clearMode = ClearMode::sky;
  Color clearColor{0.45f, 0.62f, 0.82f, 1.f};
  int cullingMask = -1;      // bit n set: objects on layer n are drawn
  Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the screen, from bottom-left
  bool isMain = false;       // the scene's main camera

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect, float farLimit = 0.f) const;  // farLimit > 0 caps farClip
  float effectiveFar(float farLimit) const { return farLimit > 0.f && farLimit < farClip ? farLimit : farClip; }
  bool drawsLayer(int layer) const { return layer < 0 || layer > 31 || (cullingMask >> layer) & 1; }

  // Pixel position (origin top-left) of a world point on a screen of w × h; z is
  // the distance in front of the camera (negative behind it).
  Vec3 worldToScreen(const Vec3& world, int w, int h) const;

  // The enabled camera marked main, else the enabled one of lowest depth; null when none.
  static Camera* mainCamera(Scene& scene);

  void onEnable() override;
  void onDisable() override;
  // Counts cameras going live or not (in any scene), as MeshRenderer::liveChanges().
  static uint64_t liveChanges() { return liveChanges_; }

 private:
  static inline uint64_t liveChanges_ = 0;
};

// The scene's enabled cameras, kept up to date by the cameras themselves, for
// per-step readers that cannot afford a search of the scene.
class CameraList : public SceneService {
 public:
  explicit CameraList(Scene&) {}
  std::vector<Ref<Camera>> cameras;
};

}  // namespace engine
