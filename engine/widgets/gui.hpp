#pragma once
// The immediate-mode GUI pass: components' onGui calls add labels, rectangles
// and pictures in framebuffer pixels (top-left origin); they are drawn over
// every canvas this frame and then forgotten.
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/texture.hpp"
#include "engine/widgets/layout_rect.hpp"

namespace engine {

struct DrawContext;

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

class Gui {
 public:
  // The GUI of the running engine's widget system, or null when there is none.
  static Gui* current();

  void label(const PixelRect& r, const std::string& text, float fontSize, const Color& color,
             Alignment alignment = Alignment::UpperLeft);
  void rect(const PixelRect& r, const Color& color);
  void image(const PixelRect& r, const std::shared_ptr<Texture>& texture, const Color& color = Color(1.f));

  Vec2 screenSize() const { return screen_; }
  void setScreenSize(const Vec2& s) { screen_ = s; }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void build(DrawContext& ctx) const;

 private:
  struct Item {
    PixelRect r;
    std::string text;
    float fontSize = 0.f;
    Color color{1.f};
    Alignment alignment = Alignment::UpperLeft;
    std::shared_ptr<Texture> texture;
    bool isText = false;
  };
  std::vector<Item> items_;
  Vec2 screen_{1280.f, 720.f};
};

}  // namespace engine
