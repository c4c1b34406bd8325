#pragma once
// The HUD minimap: a window onto the painted route texture that follows the
// current bus, with an arrow turning with its heading; and a second image kept
// on the same window.
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class RawImage;
class SceneObject;
}  // namespace engine

class VantuMinimap : public engine::Component {
 public:
  static constexpr float kPeriod = 0.06f;  // game seconds between updates

  // Set with the scene.
  engine::Ref<engine::RawImage> map;
  engine::Ref<engine::SceneObject> arrow;
  engine::Vec2 terrainSize{4490.f, 4500.f};
  engine::Vec2 sum{0.f};
  float mapScale = 1.f;

  engine::Vec4 minimapPosition{0.f};  // x, y, width, height in texture coordinates
  engine::Vec3 angle{0.f};

  void onStart() override;
  void MapUpdate();
  // The window and arrow for a bus at `position` with `yaw` degrees.
  void place(const engine::Vec3& position, float yaw);
};

class MiniMapCopyRect : public engine::Component {
 public:
  engine::Ref<engine::RawImage> imageSource;
  engine::Ref<engine::RawImage> imageDestiny;

  void onPhysicsStep() override;
};

// The current bus's yaw in degrees, 0 … 360 (0 heading along +z, 90 along +x).
float busYaw(const engine::Transform& bus);
