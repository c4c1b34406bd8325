#pragma once
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

// A polyline drawn as a flat ribbon of `width` that turns to face the camera.
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;  // world space, or the object's space when !useWorldSpace
  float width = 1.f;
  Color color{1.f};
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int n) { positions.resize(n < 0 ? 0 : static_cast<size_t>(n), Vec3(0.f)); }
  void setPosition(int i, const Vec3& p) {
    if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
  }
  Vec3 position(int i) const { return i >= 0 && i < positionCount() ? positions[static_cast<size_t>(i)] : Vec3(0.f); }
  // Points in world space.
  std::vector<Vec3> worldPoints() const;
};

}  // namespace engine
