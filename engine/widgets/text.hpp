#pragma once
#include <string>
#include <vector>

#include "engine/widgets/glyph_metrics.hpp"
#include "engine/widgets/graphic.hpp"

namespace engine {

struct TextStyle {
  float fontSize = 14.f;
  Alignment alignment = Alignment::UpperLeft;
  float lineSpacing = 1.f;
  bool wrap = false;
  Color color{1.f};
  Color shadowColor{0.f, 0.f, 0.f, 0.f};  // drawn under the text when its alpha > 0
  Vec2 shadowOffset{1.5f, -1.5f};
};

struct TextLine {
  std::vector<uint32_t> chars;
  float width = 0.f;
};
// Lines broken at "\n" and, when `maxWidth` >= 0, at spaces to fit that width.
std::vector<TextLine> layoutTextLines(const GlyphMetrics& font, const std::string& text, float fontSize,
                                      float maxWidth);
Vec2 measureText(Font& font, const std::string& text, float fontSize, float lineSpacing);
// One glyph's box and atlas uvs, in the units of the font size.
struct GlyphQuad {
  Vec2 lo, hi, uvLo, uvHi;
};
// Places the glyphs of `text` in the box (lo, hi) by the style's alignment and line
// spacing (wrapping at the box's width when wrap is on), rasterised at `rasterPx`
// pixels per font size. Glyphs the atlas could not take are left out; when the
// font's generation changed meanwhile, the caller lays out again.
std::vector<GlyphQuad> layoutGlyphs(Font& font, const std::string& text, const TextStyle& style, Vec2 lo, Vec2 hi,
                                    int rasterPx);
// Draws `text` into the box (lo, hi) of a space that `toCanvas` maps to canvas units.
void drawText(DrawContext& ctx, const glm::mat3& toCanvas, Vec2 lo, Vec2 hi, const std::string& text,
              const TextStyle& style);
// The pixels per font size that text drawn through `toCanvas` covers on screen (0: too small).
int textRasterSize(const DrawContext& ctx, const glm::mat3& toCanvas, float fontSize);
// Draws glyphs laid out by layoutGlyphs, with the style's shadow and colour.
void drawGlyphs(DrawContext& ctx, const glm::mat3& toCanvas, const std::vector<GlyphQuad>& quads, Font& font,
                const TextStyle& style);

// Text in the UI font: size in canvas units, lines broken at "\n" (and at spaces
// when wrap is on and a line is wider than the rectangle).
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 14.f;
  Alignment alignment = Alignment::UpperLeft;
  float lineSpacing = 1.f;
  bool wrap = false;
  Color shadowColor{0.f, 0.f, 0.f, 0.f};
  Vec2 shadowOffset{1.5f, -1.5f};

  Text() { hitTest = false; }
  void build(DrawContext& ctx) override;
  bool preferredSize(Vec2& out, Font* font) const override;

 private:
  // The last glyph layout and measurement, kept while what they were made from holds:
  // a text laid out once is only drawn again, frame after frame.
  struct Laid {
    std::string text;
    const Font* font = nullptr;
    uint64_t generation = 0;
    float fontSize = 0.f, lineSpacing = 0.f;
    Alignment alignment = Alignment::UpperLeft;
    bool wrap = false;
    Vec2 lo{0.f}, hi{0.f};
    int raster = 0;
    std::vector<GlyphQuad> quads;
  };
  struct Measured {
    std::string text;
    const Font* font = nullptr;
    float fontSize = -1.f, lineSpacing = 0.f;
    Vec2 size{0.f};
  };
  Laid laid_;
  mutable Measured measured_;
};

}  // namespace engine
