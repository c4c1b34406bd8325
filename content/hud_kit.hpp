#pragma once
// Widget helpers for the garage menu and the driving HUD, and the few UI
// pictures they use (disc, frame, padlock, steering wheel), drawn here.
#include <memory>
#include <string>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/layout_rect.hpp"

namespace engine {
class Texture;
class Image;
class Text;
class Button;
class Toggle;
struct Sprite;
}  // namespace engine

namespace content {

// Textures the UI builders made; the tool writes each as textures/NAME.png.
struct UiTextures {
  std::shared_ptr<engine::Texture> disc, frame, lock, wheel;
  std::shared_ptr<engine::Sprite> discSprite, frameSprite, lockSprite, wheelSprite;
};
const UiTextures& uiTextures();

struct Anchor {
  engine::Vec2 min{0.5f}, max{0.5f}, pivot{0.5f};
};
inline constexpr Anchor kCentre{};
inline Anchor at(engine::Vec2 corner) { return Anchor{corner, corner, corner}; }

engine::LayoutRect& uiRect(engine::Scene& s, engine::SceneObject& parent, const std::string& name, Anchor a,
                           engine::Vec2 pos, engine::Vec2 size);
engine::Image& uiImage(engine::SceneObject& o, const engine::Color& c,
                       std::shared_ptr<engine::Sprite> sprite = nullptr);
// Text filling its parent (offsets inset it).
engine::Text& uiLabel(engine::Scene& s, engine::SceneObject& parent, const std::string& name, const std::string& text,
                      float size, engine::Alignment align, const engine::Color& colour, bool shadow = false);
// Text in its own rectangle.
engine::Text& uiText(engine::Scene& s, engine::SceneObject& parent, const std::string& name, const std::string& text,
                     float size, engine::Alignment align, const engine::Color& colour, Anchor a, engine::Vec2 pos,
                     engine::Vec2 box, bool shadow = false);
// A button with a background and a label; `op` (with `arg`) is called on `target` when clicked.
engine::Button& uiButton(engine::Scene& s, engine::SceneObject& parent, const std::string& name,
                         const std::string& label, float fontSize, Anchor a, engine::Vec2 pos, engine::Vec2 size,
                         const engine::Color& fill, const engine::Color& ink);
void onClick(engine::Button& b, engine::SceneObject& target, const std::string& op, const std::string& arg = {});

inline const engine::Color kInkDark{0.09f, 0.1f, 0.12f, 1.f};
inline const engine::Color kInkLight{1.f, 1.f, 1.f, 1.f};
inline const engine::Color kCard{0.96f, 0.96f, 0.94f, 0.96f};
inline const engine::Color kShadow{0.f, 0.f, 0.f, 0.75f};

}  // namespace content
