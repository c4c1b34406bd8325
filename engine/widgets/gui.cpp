/*
 * Queues labels, plain boxes and images in pixels measured from the top left, and build() later
 * sends them to the draw context in the order they were added. build() leaves the queue filled.
 */
#include "engine/widgets/gui.hpp"

#include "engine/engine.hpp"
#include "engine/widgets/graphic.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/widget_system.hpp"

namespace engine {

// Null when the engine has no WidgetSystem, so callers must check.
Gui* Gui::current() {
  WidgetSystem* w = Engine::get().system<WidgetSystem>();
  return w ? &w->gui() : nullptr;
}

void Gui::label(const PixelRect& r, const std::string& text, float fontSize, const Color& color,
                Alignment alignment) {
  Item it;
  it.r = r;
  it.text = text;
  it.fontSize = fontSize;
  it.color = color;
  it.alignment = alignment;
  it.isText = true;
  items_.push_back(std::move(it));
}

void Gui::rect(const PixelRect& r, const Color& color) {
  Item it;
  it.r = r;
  it.color = color;
  items_.push_back(std::move(it));
}

void Gui::image(const PixelRect& r, const std::shared_ptr<Texture>& texture, const Color& color) {
  Item it;
  it.r = r;
  it.color = color;
  it.texture = texture;
  items_.push_back(std::move(it));
}

void Gui::build(DrawContext& ctx) const {
  // One pixel per unit, y up from the bottom edge, as canvases are built.
  const glm::mat3 id(1.f);
  for (const Item& it : items_) {
    // On a 720 pixel high screen, y 10 with height 20 becomes 690 to 710; toScreen() flips it
    // back. ctx.scale must be 1 for units to stay pixels.
    const Vec2 lo(it.r.x, ctx.screenHeight - it.r.y - it.r.h), hi(it.r.x + it.r.w, ctx.screenHeight - it.r.y);
    if (it.isText) {
      TextStyle st;
      st.fontSize = it.fontSize;
      st.alignment = it.alignment;
      st.color = it.color;
      drawText(ctx, id, lo, hi, it.text, st);
    } else {
      ctx.quad(id, lo, hi, Vec2(0.f), Vec2(1.f), it.color, it.texture);
    }
  }
}

}  // namespace engine
