#pragma once
#include "engine/math.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

// The six planes of a view volume, from a projection × view matrix (GL clip space).
struct Frustum {
  Vec4 planes[6];  // inside: dot(xyz, p) + w >= 0
  static Frustum fromMatrix(const Mat4& viewProjection);
  bool intersects(const Bounds& b) const;
};

}  // namespace engine
