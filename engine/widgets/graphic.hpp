#pragma once
// Base of the drawn widgets (image, raw image, text): colour, hit-testing and
// colour/alpha tweens. Tweens act on a tint that multiplies the colour, so code
// that sets the colour during a fade does not fight it.
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/widgets/layout_rect.hpp"

namespace engine {

class Font;

// Where a widget's quads go while a canvas is being built.
struct DrawContext {
  UiDrawList& list;
  float scale = 1.f;          // canvas units to pixels
  float screenHeight = 0.f;   // pixels, to flip y
  UiClip clip;
  Font* font = nullptr;

  Vec2 toScreen(const Vec2& canvas) const { return {canvas.x * scale, screenHeight - canvas.y * scale}; }
  // An axis-aligned box (lo, hi) of a space that `toCanvas` maps to canvas units.
  void quad(const glm::mat3& toCanvas, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, const Color& c,
            const std::shared_ptr<Texture>& tex);
  // A triangle fan: points[0] is the hub, every next pair of points closes a triangle.
  void fan(const glm::mat3& toCanvas, const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, const Color& c,
           const std::shared_ptr<Texture>& tex);
};

struct ColorTween {
  Color from{1.f}, to{1.f};
  float duration = 0.f, elapsed = 0.f;
  bool realTime = false;
  bool rgb = true, alpha = true;
  bool active = false;
  // Advances and returns the value now.
  Color step(const Color& current, float gameDt, float realDt);
};

class Graphic : public Component {
 public:
  Color color{1.f};
  bool hitTest = true;  // takes part in pointer hit-testing

  // Fades the tint towards `target` (colour only unless useAlpha) or its alpha,
  // over `duration` seconds of game time, or real time when ignoreTimeScale.
  void crossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  const Color& tint() const { return tint_; }
  void setTint(const Color& t) { tint_ = t; tween_.active = false; }
  Color drawColor() const { return color * tint_; }
  void advanceTween(float gameDt, float realDt);

  // The rectangle of the same object (every drawn widget needs one).
  LayoutRect* rect() const;
  virtual void build(DrawContext& ctx) = 0;
  // Size this widget would like (text measures itself); false: use the rectangle's own.
  virtual bool preferredSize(Vec2& out, Font* font) const { return false; }

 private:
  Color tint_{1.f};
  ColorTween tween_;
};

}  // namespace engine
