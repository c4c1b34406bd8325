/*
 * Converts between Euler angles and quaternions and builds rotations. The two Euler functions must
 * agree on the yaw * pitch * roll order.
 */
#include "engine/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float normaliseDegrees(float deg) {
  // fmod keeps the sign, so -30 stays -30 and becomes 330 below. A tiny negative can round up to
  // exactly 360, which the last test turns into 0.
  float r = std::fmod(deg, 360.f);
  if (r < 0.f) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r;
}

Quat quatFromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, kRight);
  const Quat qy = glm::angleAxis(r.y, kUp);
  const Quat qz = glm::angleAxis(r.z, kForward);
  // The rightmost factor acts first: roll, then pitch, then yaw.
  return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& qIn) {
  // Rounding can push the sine slightly past 1, where asin would return NaN, hence the clamp
  // below.
  const Mat4 m = glm::mat4_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; element m[col][row].
  const float sx = std::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {normaliseDegrees(glm::degrees(x)), normaliseDegrees(glm::degrees(y)),
          normaliseDegrees(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  const float len = glm::length(forwardIn);
  if (len < 1e-9f) return Quat(1, 0, 0, 0);
  const Vec3 f = forwardIn / len;
  Vec3 up = upIn;
  if (glm::length(up) < 1e-9f) up = kUp;
  Vec3 r = glm::cross(glm::normalize(up), f);
  if (glm::length(r) < 1e-6f) {
    // Forward parallel to up: any side axis will do, keep it stable.
    r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  // Already unit length, since f and r are perpendicular unit vectors.
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  Quat bb = b;
  // b and -b are the same rotation; the sign with a positive dot product gives the shorter arc.
  if (glm::dot(a, b) < 0.f) bb = -b;
  return glm::normalize(glm::slerp(a, bb, t));
}

}  // namespace engine
