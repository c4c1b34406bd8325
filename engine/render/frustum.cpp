/*
 * Cuts a view volume out of a matrix as six inward-facing planes and tests boxes against them.
 */
#include "engine/render/frustum.hpp"

namespace engine {

Frustum Frustum::fromMatrix(const Mat4& m) {
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
  for (Vec4& p : f.planes) {
    const float len = glm::length(Vec3(p));
    if (len > 0.f) p /= len;
  }
  return f;
}

bool Frustum::intersects(const Bounds& b) const {
  const Vec3 c = b.center(), e = b.extents();
  for (const Vec4& p : planes) {
    // The box's reach along the normal: extents (1, 2, 3) and normal (0, 1, 0) give 2, so a centre
    // at distance -1.5 still counts as inside.
    const float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  }
  return true;
}

}  // namespace engine
