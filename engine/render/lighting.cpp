/*
 * Collects sun, ambient, fog and sky settings from a scene's components into one value, keeping
 * the defaults where a component is absent.
 */
#include "engine/render/lighting.hpp"

#include "engine/scene.hpp"
#include "engine/transform.hpp"

namespace engine {

LightingState LightingState::of(Scene& scene) {
  LightingState s;
  s.sunDirection = glm::normalize(s.sunDirection);
  if (auto* sun = scene.findComponent<DirectionalLight>(); sun && sun->enabled()) {
    s.sunDirection = sun->transform().forward();
    s.sunColor = sun->color * sun->intensity;
  } else if (sun) {
    // A disabled sun gives no light, whereas a scene without one keeps the default sun.
    s.sunColor = Color(0.f, 0.f, 0.f, 1.f);
  }
  if (auto* env = scene.findComponent<SceneLighting>()) {
    s.ambient = env->ambientColor;
    s.fog = env->fog && env->enabled();
    s.fogColor = env->fogColor;
    s.fogStart = env->fogStart;
    s.fogEnd = env->fogEnd;
    s.skyTop = env->skyTopColor;
    s.skyHorizon = env->skyHorizonColor;
  }
  return s;
}

}  // namespace engine
