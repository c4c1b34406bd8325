#pragma once
// Text drawn with a bitmap font: one picture per character. The text object holds
// one row per line and one glyph image per character; the layout groups place
// them. Glyphs a text lets go of wait under the font controller for the next text.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/widgets/glyph_metrics.hpp"

namespace engine {
class ContentFitter;
struct Sprite;
class Transform;
class VerticalLayoutGroup;
}  // namespace engine

enum class FontNames { Arial = 0, SansSerif = 1 };

// One bitmap font: its sprites are named by character code ("65" draws A).
// The metrics are the sprites' pixel sizes at font size 1.
class FontType : public engine::GlyphMetrics {
 public:
  std::string fontName;
  std::vector<std::shared_ptr<engine::Sprite>> fontCharacters;
  std::optional<std::map<char16_t, std::shared_ptr<engine::Sprite>>> dict;

  // Throws on a sprite name that is not a number or a number used twice.
  void CreateDictionary();

  float advance(uint32_t codepoint, float size) const override;
  float kerning(uint32_t, uint32_t, float) const override { return 0.f; }
  float lineHeight(float size) const override;
  bool hasGlyph(uint32_t codepoint) const override;

 private:
  const engine::Sprite* find(uint32_t codepoint) const;
};

class UIBitmapFontController : public engine::Component {
 public:
  std::vector<FontType> fonts;

  // A glyph ready to be moved into a row, or null when the character cannot be drawn.
  engine::Transform* GetSprite(char16_t character, int fontIndex, const engine::Color& color);
  std::vector<std::string> GetFontNames() const;
  FontType* font(int index) const;
};

class UIBitmapFont : public engine::Component {
 public:
  std::string _text;
  engine::Color _color{1.f};
  engine::Vec2 _spacing{0.f};
  int fontIndex = 0;
  engine::Ref<UIBitmapFontController> fontController;
  engine::Ref<engine::VerticalLayoutGroup> layoutGroup;
  engine::Ref<engine::ContentFitter> contentFilter;

  void onCreate() override;

  const std::string& text() const { return _text; }
  void text(const std::string& value);
  const engine::Color& color() const { return _color; }
  void color(const engine::Color& value);
  const engine::Vec2& spacing() const { return _spacing; }
  void spacing(const engine::Vec2& value);

  void UpdateText(const std::string& newText, bool forceUpdate = false);
  void UpdateColor(const engine::Color& newColor);
  void UpdateSpacing(const engine::Vec2& newSpacing);
  void CrossFadeColor(const engine::Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

  // The row objects, in line order.
  std::vector<engine::Transform*> rows() const;

 private:
  UIBitmapFontController* findController() const;
  template <class F> void eachGlyph(F&& f) const;
};

template <> struct engine::Codec<FontType> : engine::RecordCodec<FontType> {
  static void fields(engine::RecordFields<FontType>& f);
};
