/*
 * Gives a line's points in world space, passing them through the object's transform when they are
 * stored locally.
 */
#include "engine/render/line_renderer.hpp"

#include "engine/transform.hpp"

namespace engine {

std::vector<Vec3> LineRenderer::worldPoints() const {
  if (useWorldSpace) return positions;
  std::vector<Vec3> out;
  out.reserve(positions.size());
  for (const Vec3& p : positions) out.push_back(transform().transformPoint(p));
  return out;
}

}  // namespace engine
