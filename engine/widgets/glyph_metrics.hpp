#pragma once
// What text layout needs of a face, whether a TrueType font or a set of glyph
// pictures: advances, kerning and the line height for a font size.
#include <cstdint>

namespace engine {

class GlyphMetrics {
 public:
  virtual ~GlyphMetrics() = default;
  virtual float advance(uint32_t codepoint, float size) const = 0;
  virtual float kerning(uint32_t a, uint32_t b, float size) const = 0;
  virtual float lineHeight(float size) const = 0;
  virtual bool hasGlyph(uint32_t codepoint) const = 0;
};

}  // namespace engine
