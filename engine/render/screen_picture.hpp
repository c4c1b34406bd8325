#pragma once
// A picture in screen pixels drawn by the camera on the same object, right after
// that camera's 3D picture: a later camera (higher depth) draws over it, canvases
// and the GUI pass over everything. Its rectangle is placed about the screen
// centre, y up; the tint multiplies the texture (white when there is none).
#include <memory>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class ScreenPicture : public Component {
 public:
  std::shared_ptr<Texture> texture;
  Color color{1.f};
  // x, y of the lower-left corner from the screen centre, then width and height; pixels.
  Vec4 pixelInset{0.f};
};

}  // namespace engine
