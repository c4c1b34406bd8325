/*
 * Places the camera relative to the target bus in one of three views. onFrame gathers the view key
 * and drag input, and onLateFrame then moves the camera and runs the extra view steps, which
 * therefore see its final pose. snap_ carries a request from a view change to the next late frame,
 * where it makes the damped view jump instead of glide.
 */
#include "vehicle/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene_object.hpp"

namespace vehicle {

using namespace engine;

void FollowCamera::nextView() {
  switch (mode) {
    case FollowCameraMode::fixedView: mode = FollowCameraMode::smoothFollow; break;
    case FollowCameraMode::smoothFollow: mode = FollowCameraMode::orbit; break;
    case FollowCameraMode::orbit: mode = FollowCameraMode::fixedView; break;
  }
  snap_ = true;
}

void FollowCamera::setMode(int m) {
  // Out-of-range numbers go to the nearest view, so 7 selects orbit.
  mode = static_cast<FollowCameraMode>(std::clamp(m, 0, 2));
  snap_ = true;
}

void FollowCamera::onEnable() { snap_ = true; }

void FollowCamera::onFrame() {
  Input* in = Engine::get().system<Input>();
  if (!in) return;
  if (keyChangesView && in->pressed(Key::C)) nextView();
  // Orbit: drag with the mouse or one finger.
  for (const PointerEvent& e : in->pointerEvents()) {
    // The first pointer down owns the drag until it is released; further fingers are ignored
    // meanwhile.
    if (e.kind == PointerEvent::Kind::down && !dragging_) {
      dragging_ = true;
      dragId_ = e.id;
      dragFrom_ = e.position;
    } else if (e.id == dragId_ && dragging_) {
      if (mode == FollowCameraMode::orbit) {
        const Vec2 d = e.position - dragFrom_;
        orbitYaw_ += d.x * orbitDegreesPerPixel;
        // At 0.3 degrees per pixel, dragging 100 pixels turns the orbit by 30 degrees. The pitch
        // limit stops the camera short of looking straight down.
        orbitPitch_ = std::clamp(orbitPitch_ + d.y * orbitDegreesPerPixel, -5.f, 80.f);
      }
      // Updated in the other views too, so changing to orbit during a drag causes no jump.
      dragFrom_ = e.position;
      if (e.kind == PointerEvent::Kind::up) dragging_ = false;
    }
  }
}

void FollowCamera::onLateFrame() {
  follow(Engine::get().clock().deltaTime(), snap_);
  snap_ = false;
  for (size_t i = 0; i < viewSteps.size(); ++i)
    if (viewSteps[i]) viewSteps[i](*this);
}

void FollowCamera::follow(float dt, bool snap) {
  SceneObject* bus = target.get();
  if (!bus) return;
  Transform& cam = transform();
  const Transform& t = bus->transform();
  const Vec3 focus = t.position() + Vec3(0, lookHeight, 0);
  switch (mode) {
    case FollowCameraMode::fixedView: {
      if (Transform* v = t.findDescendant(viewpointName)) {
        cam.setPositionAndRotation(v->position(), v->rotation());
      } else {
        cam.setPositionAndRotation(t.transformPoint({0, 2.4f, 5.f}), t.rotation());
      }
      break;
    }
    case FollowCameraMode::smoothFollow: {
      Vec3 back = t.forward();
      back.y = 0.f;
      // A bus standing on its nose has no flat heading, and normalizing a zero vector must be
      // avoided.
      back = glm::length(back) > 1e-3f ? glm::normalize(back) : kForward;
      const Vec3 want = t.position() - back * followDistance + Vec3(0, followHeight, 0);
      // The exponential makes the catch-up independent of frame rate: two half steps equal one
      // whole. Damping 4 at 1/60 s closes about 6.5 % of the gap.
      const float k = snap ? 1.f : 1.f - std::exp(-followDamping * std::max(dt, 0.f));
      const Vec3 pos = glm::mix(cam.position(), want, k);
      cam.setPositionAndRotation(pos, lookRotation(focus - pos));
      break;
    }
    case FollowCameraMode::orbit: {
      // The half turn puts the camera behind the bus at orbit yaw 0, and adding the bus's heading
      // makes the orbit turn with it.
      const float yaw = glm::radians(orbitYaw_ + eulerFromQuat(t.rotation()).y + 180.f);
      const float pitch = glm::radians(orbitPitch_);
      const Vec3 dir{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
      const Vec3 pos = focus + dir * orbitDistance;
      cam.setPositionAndRotation(pos, lookRotation(focus - pos));
      break;
    }
  }
}

}  // namespace vehicle
