/*
 * Turns a camera's pose and lens settings into view and projection matrices, and takes world
 * points to pixels through both. Enabling and disabling a camera keeps the scene's CameraList and
 * a change counter shared by all scenes in step. The search for the main camera goes through the
 * scene's components instead of that list.
 */
#include "engine/render/camera.hpp"

#include <algorithm>

#include "engine/scene.hpp"
#include "engine/transform.hpp"

namespace engine {

Mat4 Camera::viewMatrix() const {
  // Scale never distorts the view: only the pose counts.
  const Transform& t = transform();
  const Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect, float farLimit) const {
  float fov = std::clamp(fieldOfView, 1.f, 179.f);
  // With a 60 degree angle, keepWidthAspect 1.778 and aspect 1, tan(30°) × 1.778 is about 1.026,
  // so the angle widens to about 91.5 degrees.
  if (keepWidthAspect > 0.f && aspect > 0.f && aspect < keepWidthAspect)
    fov = std::min(179.f, glm::degrees(2.f * std::atan(std::tan(glm::radians(fov) * 0.5f) * keepWidthAspect / aspect)));
  const float n = std::max(nearClip, 1e-3f);
  const float f = std::max(effectiveFar(farLimit), n * 1.01f);
  return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0.f ? aspect : 1.f, n, f);
}

Vec3 Camera::worldToScreen(const Vec3& world, int w, int h) const {
  const Vec4 v = viewMatrix() * Vec4(world, 1.f);
  const Vec4 c = projectionMatrix(h > 0 ? float(w) / float(h) : 1.f) * v;
  // On the camera's own plane w is 0 and the division below has no result.
  if (std::abs(c.w) < 1e-6f) return {0.f, 0.f, v.z};
  const Vec2 ndc = Vec2(c) / c.w;
  return {(ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h, v.z};
}

void Camera::onEnable() {
  ++liveChanges_;
  scene().service<CameraList>().cameras.emplace_back(this);
}

void Camera::onDisable() {
  ++liveChanges_;
  if (auto* list = scene().findService<CameraList>())
    std::erase_if(list->cameras, [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

Camera* Camera::mainCamera(Scene& scene) {
  Camera* best = nullptr;
  for (Camera* c : scene.findComponents<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

}  // namespace engine
