#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/graphic.hpp"

namespace engine {

// A picture cut from a texture: its rectangle in texture pixels (bottom-left origin)
// and its pivot in pixels from the rectangle's lower-left corner.
struct Sprite {
  static constexpr const char* kAssetKind = "sprite";
  std::string name;
  std::shared_ptr<Texture> texture;
  Vec4 rect{0.f};  // x, y, width, height
  Vec2 pivot{0.f};
  // The whole texture, pivot in the middle.
  static std::shared_ptr<Sprite> whole(const std::shared_ptr<Texture>& tex, std::string name = {});
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial };
// Horizontal fills start at the left (0) or right (1); vertical at the bottom (0) or top (1).
// Radial fills turn about the centre from the middle of the bottom (0), right (1),
// top (2) or left (3) edge; the fill amount is the share of the full turn, so a
// needle-like edge moves at an even angle (45° of turn reaches a corner).

// The filled part of a radial fill as a fan over the square [-1, 1]²: the centre,
// then the boundary points in the order swept. Empty when nothing is filled.
std::vector<Vec2> radialFillFan(float amount, int origin, bool clockwise);

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.f;
  bool clockwise = true;  // turning direction of radial fills, as seen on screen
  bool preserveAspect = false;

  // Sizes the rectangle to the sprite's pixel size.
  void setNativeSize();
  void build(DrawContext& ctx) override;
};

// A texture with a uv rectangle (x, y, width, height in 0..1), such as the minimap.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  Vec4 uvRect{0.f, 0.f, 1.f, 1.f};
  void build(DrawContext& ctx) override;
};

}  // namespace engine
