/*
 * Turns UTF-8 strings into positioned, textured quads and draws them. A string is decoded and cut
 * into measured lines, the lines are aligned in a box, and each visible glyph becomes a quad with
 * atlas coordinates that is drawn through a matrix to canvas units. drawText runs that whole path
 * on each call, while Text keeps its last quads and its last measurement and redoes them only when
 * an input changes. Quads hold atlas positions, so they fit just the font generation they were
 * laid out with.
 */
#include "engine/widgets/text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/widgets/font.hpp"

namespace engine {

namespace {
// Covers the characters in [from, to): the advances plus the kerning between neighbours inside the
// range, with none after the last one. An empty range gives 0.
float widthOf(const GlyphMetrics& f, const std::vector<uint32_t>& cs, size_t from, size_t to, float size) {
  float w = 0.f;
  for (size_t i = from; i < to; ++i) {
    w += f.advance(cs[i], size);
    if (i + 1 < to) w += f.kerning(cs[i], cs[i + 1], size);
  }
  return w;
}
TextLine makeLine(const GlyphMetrics& f, std::vector<uint32_t> cs, float size) {
  const float w = widthOf(f, cs, 0, cs.size(), size);
  return {std::move(cs), w};
}
}  // namespace

std::vector<TextLine> layoutTextLines(const GlyphMetrics& font, const std::string& text, float fontSize,
                                      float maxWidth) {
  std::vector<TextLine> lines;
  const std::vector<uint32_t> all = decodeUtf8(text);
  size_t start = 0;
  // Runs one step past the end so that the last paragraph is closed without a newline. An empty
  // string therefore gives one empty line.
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != '\n') continue;
    size_t end = i;
    if (end > start && all[end - 1] == '\r') --end;
    std::vector<uint32_t> para(all.begin() + long(start), all.begin() + long(end));
    start = i + 1;
    if (maxWidth < 0.f) {
      lines.push_back(makeLine(font, std::move(para), fontSize));
      continue;
    }
    // Greedy word wrap; a single word wider than the box keeps a line of its own.
    size_t lineStart = 0, lastSpace = std::string::npos;
    for (size_t k = 0; k <= para.size(); ++k) {
      const bool atEnd = k == para.size();
      if (!atEnd && para[k] != ' ') continue;
      // At 10 units per character without kerning, "aa bb cc" in 60 units measures 50 at the
      // second space and 80 at the end, so it breaks there into "aa bb" and "cc". The npos test is
      // needed because npos also compares greater than lineStart.
      if (widthOf(font, para, lineStart, k, fontSize) > maxWidth && lastSpace != std::string::npos &&
          lastSpace > lineStart) {
        lines.push_back(makeLine(font, {para.begin() + long(lineStart), para.begin() + long(lastSpace)}, fontSize));
        lineStart = lastSpace + 1;
      }
      lastSpace = k;
      if (atEnd) lines.push_back(makeLine(font, {para.begin() + long(lineStart), para.end()}, fontSize));
    }
  }
  return lines;
}

Vec2 measureText(Font& font, const std::string& text, float fontSize, float lineSpacing) {
  const auto lines = layoutTextLines(font, text, fontSize, -1.f);
  float w = 0.f;
  for (auto& l : lines) w = std::max(w, l.width);
  return Vec2(std::ceil(w), std::ceil(float(lines.size()) * font.lineHeight(fontSize) * lineSpacing));
}

std::vector<GlyphQuad> layoutGlyphs(Font& font, const std::string& text, const TextStyle& st, Vec2 lo, Vec2 hi,
                                    int raster) {
  std::vector<GlyphQuad> out;
  if (text.empty() || st.fontSize <= 0.f || raster <= 0) return out;
  // Glyph boxes are in raster pixels: at font size 14 rasterised at 28 pixels, one pixel covers
  // 0.5 units.
  const float pxToUnit = st.fontSize / float(raster);
  const auto lines = layoutTextLines(font, text, st.fontSize, st.wrap ? hi.x - lo.x : -1.f);
  const float lineH = font.lineHeight(st.fontSize) * st.lineSpacing;
  const Vec2 a = alignmentFactors(st.alignment);
  const float blockH = float(lines.size()) * lineH;
  // With a.y = 1 the block's top is at hi.y, with 0 its bottom is at lo.y. A block of 40 in a box
  // of 100 with 0.5 has its top 70 above lo.y.
  const float top = lo.y + blockH + (hi.y - lo.y - blockH) * a.y;
  const float inv = 1.f / float(Font::kAtlasSize);
  for (size_t li = 0; li < lines.size(); ++li) {
    const TextLine& line = lines[li];
    float penX = lo.x + (hi.x - lo.x - line.width) * a.x;
    const float baseline = top - float(li) * lineH - font.ascent(st.fontSize);
    for (size_t k = 0; k < line.chars.size(); ++k) {
      const uint32_t cp = line.chars[k];
      const Font::Glyph* g = font.glyph(cp, raster);
      if (g && g->x1 > g->x0 && g->y1 > g->y0) {
        const float w = float(g->x1 - g->x0), h = float(g->y1 - g->y0);
        // Glyph y runs down from the baseline while the box's y runs up, so y1 becomes the lower
        // edge. The v coordinate is flipped for the same reason.
        out.push_back({Vec2(penX + float(g->x0) * pxToUnit, baseline - float(g->y1) * pxToUnit),
                       Vec2(penX + float(g->x1) * pxToUnit, baseline - float(g->y0) * pxToUnit),
                       Vec2(float(g->atlasX) * inv, 1.f - (float(g->atlasY) + h) * inv),
                       Vec2((float(g->atlasX) + w) * inv, 1.f - float(g->atlasY) * inv)});
      }
      // Advanced even when no quad was made, so spaces and left-out glyphs keep their room.
      penX += font.advance(cp, st.fontSize);
      if (k + 1 < line.chars.size()) penX += font.kerning(cp, line.chars[k + 1], st.fontSize);
    }
  }
  return out;
}

int textRasterSize(const DrawContext& ctx, const glm::mat3& m, float fontSize) {
  // Glyphs are rasterised at the size they cover on screen, so text stays sharp at any scale.
  const float unitToPx = ctx.scale * glm::length(Vec2(m[0]));
  return std::max(0, int(std::lround(fontSize * unitToPx)));
}

void drawGlyphs(DrawContext& ctx, const glm::mat3& m, const std::vector<GlyphQuad>& quads, Font& font,
                const TextStyle& st) {
  auto pass = [&](Vec2 offset, const Color& c) {
    for (const GlyphQuad& q : quads) ctx.quad(m, q.lo + offset, q.hi + offset, q.uvLo, q.uvHi, c, font.atlas());
  };
  // The whole shadow pass comes first, so no shadow covers a neighbouring glyph. Its alpha is
  // scaled by the text's, so both fade together.
  if (st.shadowColor.a > 0.f) pass(st.shadowOffset, st.shadowColor * Color(1.f, 1.f, 1.f, st.color.a));
  pass(Vec2(0.f), st.color);
}

void drawText(DrawContext& ctx, const glm::mat3& m, Vec2 lo, Vec2 hi, const std::string& text,
              const TextStyle& st) {
  if (!ctx.font || text.empty() || st.fontSize <= 0.f) return;
  const int raster = textRasterSize(ctx, m, st.fontSize);
  if (raster <= 0) return;
  drawGlyphs(ctx, m, layoutGlyphs(*ctx.font, text, st, lo, hi, raster), *ctx.font, st);
}

void Text::build(DrawContext& ctx) {
  LayoutRect* r = rect();
  if (!r || !ctx.font || text.empty() || fontSize <= 0.f) return;
  // Colours and the shadow offset are not compared below, since they are applied only when
  // drawing: a tint fade causes no new layout.
  const TextStyle st{fontSize, alignment, lineSpacing, wrap, drawColor(), shadowColor, shadowOffset};
  const int raster = textRasterSize(ctx, r->toCanvas(), fontSize);
  if (raster <= 0) return;
  Font& f = *ctx.font;
  const Vec2 lo = r->rectMin(), hi = r->rectMax();
  // A cleared atlas (a new generation) moves every glyph: lay out again then too.
  if (laid_.font != &f || laid_.generation != f.generation() || laid_.raster != raster || laid_.lo != lo ||
      laid_.hi != hi || laid_.fontSize != fontSize || laid_.lineSpacing != lineSpacing ||
      laid_.alignment != alignment || laid_.wrap != wrap || laid_.text != text) {
    // The generation from before: should the atlas be cleared meanwhile, the widget
    // system's second pass finds it changed and lays out again.
    laid_.generation = f.generation();
    laid_.quads = layoutGlyphs(f, text, st, lo, hi, raster);
    laid_.text = text;
    laid_.font = &f;
    laid_.fontSize = fontSize;
    laid_.lineSpacing = lineSpacing;
    laid_.alignment = alignment;
    laid_.wrap = wrap;
    laid_.lo = lo;
    laid_.hi = hi;
    laid_.raster = raster;
  }
  drawGlyphs(ctx, r->toCanvas(), laid_.quads, f, st);
}

bool Text::preferredSize(Vec2& out, Font* font) const {
  if (!font) return false;
  if (measured_.font != font || measured_.fontSize != fontSize || measured_.lineSpacing != lineSpacing ||
      measured_.text != text) {
    // Measured without wrapping, which is why wrap is not among the compared values.
    measured_.size = measureText(*font, text, fontSize, lineSpacing);
    measured_.text = text;
    measured_.font = font;
    measured_.fontSize = fontSize;
    measured_.lineSpacing = lineSpacing;
  }
  out = measured_.size;
  return true;
}

}  // namespace engine
