#pragma once
// Shows a copy of a picture with a red circle outline drawn on it, made once at start.
#include <memory>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class RawImage;
class Texture;
}  // namespace engine

class DrawPoly : public engine::Component {
 public:
  static constexpr int kSize = 1024;
  static constexpr int kCircleX = 256, kCircleY = 768, kCircleRadius = 10;

  // Set with the scene.
  std::shared_ptr<engine::Texture> texture;  // the picture to copy, 1024 × 1024
  engine::Ref<engine::RawImage> destinyImage;

  // The copy with the circle, made at start.
  std::shared_ptr<engine::Texture> drawn;

  void onStart() override;
};
