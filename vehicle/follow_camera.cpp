/*
 * Moves the camera in two passes per frame. onFrame only gathers input (the view key and the orbit
 * drag), and onLateFrame then places the camera through follow, pulls it in front of walls,
 * applies the height floor and runs the view steps. The passes share the mode, the orbit angles
 * and snap_, a one-shot flag that makes the damped view jump to its goal instead of easing there.
 */
#include "vehicle/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene.hpp"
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
  // Out-of-range numbers go to the nearest view: -1 gives fixedView, 7 gives orbit.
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
    // The first pointer down owns the drag. Further fingers are ignored until that pointer goes
    // up, so a second touch cannot make the view jump.
    if (e.kind == PointerEvent::Kind::down && !dragging_) {
      dragging_ = true;
      dragId_ = e.id;
      dragFrom_ = e.position;
    } else if (e.id == dragId_ && dragging_) {
      // The drag is tracked in the other views too, so dragFrom_ stays current and a switch to
      // orbit in mid-drag starts without a leap.
      if (mode == FollowCameraMode::orbit) {
        const Vec2 d = e.position - dragFrom_;
        orbitYaw_ += d.x * orbitDegreesPerPixel;
        // Stopping at 80 degrees keeps the view direction away from straight down, where a look
        // rotation has no clear up.
        orbitPitch_ = std::clamp(orbitPitch_ + d.y * orbitDegreesPerPixel, -5.f, 80.f);
      }
      dragFrom_ = e.position;
      if (e.kind == PointerEvent::Kind::up) dragging_ = false;
    }
  }
}

void FollowCamera::onLateFrame() {
  follow(Engine::get().clock().deltaTime(), snap_);
  snap_ = false;
  Transform& cam = transform();
  // A wall between the bus and the follow view: the view comes in front of it.
  PhysicsWorld* world = scene().findService<PhysicsWorld>();
  // Runs after follow because it tests the position just set. Only this view is corrected.
  if (keepOutOfWalls && mode == FollowCameraMode::smoothFollow && target && world) {
    const Vec3 focus = target->transform().position() + Vec3(0, lookHeight, 0);
    const Vec3 d = cam.position() - focus;
    const float len = glm::length(d);
    RayHit hit;
    // Hits that carry a body are ignored. The view stops 0.6 m before the wall but at least 1 m
    // from the focus: a hit at 8 m puts it at 7.4 m, one at 1.2 m at 1 m. The length test also
    // keeps the division away from zero.
    if (len > 1.f && world->raycast(focus, d / len, len, hit) && !hit.body)
      cam.setPosition(focus + d / len * std::max(hit.distance - 0.6f, 1.f));
  }
  // Comes after the wall step, so the floor has the last word on height; the rotation stays as it
  // was.
  if (cam.position().y < lowestHeight) {
    Vec3 p = cam.position();
    p.y = lowestHeight;
    cam.setPosition(p);
  }
  for (size_t i = 0; i < viewSteps.size(); ++i)
    if (viewSteps[i]) viewSteps[i](*this);
}

void FollowCamera::follow(float dt, bool snap) {
  SceneObject* bus = target.get();
  // Without a target the camera stays put, though the height floor and view steps still run.
  if (!bus) return;
  Transform& cam = transform();
  const Transform& t = bus->transform();
  const Vec3 focus = t.position() + Vec3(0, lookHeight, 0);
  switch (mode) {
    case FollowCameraMode::fixedView: {
      if (Transform* v = t.findDescendant(viewpointName)) {
        cam.setPositionAndRotation(v->position(), v->rotation());
      } else {
        // With no such child, the view sits 2.4 up and 5 ahead in the bus's own space.
        cam.setPositionAndRotation(t.transformPoint({0, 2.4f, 5.f}), t.rotation());
      }
      break;
    }
    case FollowCameraMode::smoothFollow: {
      // The view turns after the bus's heading, damped and never past it; it
      // does not take the body's pitch or roll, so the horizon stays level.
      Vec3 fwd = t.forward();
      fwd.y = 0.f;
      // A bus pointing almost straight up or down has no usable heading, so the last one is kept.
      const float busYaw = glm::length(fwd) > 1e-3f ? std::atan2(fwd.x, fwd.z) : yaw_;
      // Exponential easing gives the same motion at any frame rate. With damping 4 and a 1/60 s
      // frame, k is about 0.065.
      const float k = snap ? 1.f : 1.f - std::exp(-followDamping * std::max(dt, 0.f));
      // Wrapped to half a turn so the view takes the short way round: from 170 to -170 degrees the
      // raw -340 becomes +20.
      float turn = busYaw - yaw_;
      while (turn > float(M_PI)) turn -= 2.f * float(M_PI);
      while (turn < -float(M_PI)) turn += 2.f * float(M_PI);
      yaw_ += turn * k;
      // Suspension bounce stays out of the picture; height follows more slowly.
      const float kh = snap ? 1.f : 1.f - std::exp(-2.f * followDamping * std::max(dt, 0.f));
      height_ = glm::mix(height_, t.position().y, kh);
      const Vec3 back{std::sin(yaw_), 0.f, std::cos(yaw_)};
      Vec3 base = t.position();
      base.y = height_;
      const Vec3 pos = base - back * followDistance + Vec3(0, followHeight, 0);
      // Aims at lookHeight above the damped base. The defaults give atan(3.5 / 14), about 14
      // degrees down.
      const float pitch = glm::degrees(std::atan2(followHeight - lookHeight, followDistance));
      cam.setPositionAndRotation(pos, quatFromEuler({pitch, glm::degrees(yaw_), 0.f}));
      break;
    }
    case FollowCameraMode::orbit: {
      // The half turn puts orbit yaw 0 behind the bus, and adding the bus's yaw carries the view
      // round with it undamped.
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
