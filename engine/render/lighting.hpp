#pragma once
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

class Scene;

// The sun: shines along its object's +Z.
class DirectionalLight : public Component {
 public:
  Color color{1.f, 0.92f, 0.78f, 1.f};  // warm late-afternoon
  float intensity = 1.f;
};

// Ambient light, fog and sky of the scene (one per scene; defaults when none).
class SceneLighting : public Component {
 public:
  Color ambientColor{0.42f, 0.45f, 0.52f, 1.f};
  bool fog = true;
  Color fogColor{0.78f, 0.80f, 0.82f, 1.f};
  float fogStart = 150.f;
  float fogEnd = 700.f;
  Color skyTopColor{0.36f, 0.55f, 0.80f, 1.f};
  Color skyHorizonColor{0.86f, 0.84f, 0.78f, 1.f};
};

// What the renderer uses for a scene, after defaults.
struct LightingState {
  Vec3 sunDirection{0.3f, -0.6f, 0.7f};  // travel direction of the light
  Color sunColor{1.f, 0.92f, 0.78f, 1.f};
  Color ambient{0.42f, 0.45f, 0.52f, 1.f};
  bool fog = true;
  Color fogColor{0.78f, 0.80f, 0.82f, 1.f};
  float fogStart = 150.f, fogEnd = 700.f;
  Color skyTop{0.36f, 0.55f, 0.80f, 1.f}, skyHorizon{0.86f, 0.84f, 0.78f, 1.f};
  static LightingState of(Scene& scene);
};

}  // namespace engine
