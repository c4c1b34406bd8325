#pragma once
// A TrueType face with a glyph atlas: glyphs are rasterised on first use at the
// pixel size they are drawn at and packed into one RGBA texture (white, coverage in alpha).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/texture.hpp"
#include "engine/widgets/glyph_metrics.hpp"

namespace engine {

class Font : public GlyphMetrics {
 public:
  static constexpr int kAtlasSize = 1024;

  // Null with `error` set when the file is missing or not a font.
  static std::shared_ptr<Font> load(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<Font> fromBytes(std::vector<uint8_t> bytes, std::string* error = nullptr);
  ~Font();

  struct Glyph {
    // Bitmap box relative to the pen on the baseline, pixels, y down.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int atlasX = 0, atlasY = 0;  // top-left of the bitmap in the atlas, rows from the top
  };
  // The glyph at `pixelSize` (rasterised now if new); null if the atlas cannot hold it.
  const Glyph* glyph(uint32_t codepoint, int pixelSize);

  // Metrics for a font size in any unit (pixels or canvas units).
  float advance(uint32_t codepoint, float size) const;
  float kerning(uint32_t a, uint32_t b, float size) const;
  float ascent(float size) const;
  float descent(float size) const;  // negative
  float lineHeight(float size) const;
  bool hasGlyph(uint32_t codepoint) const;

  const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  // Bumps when the atlas was cleared to make room; quads built before are stale.
  uint64_t generation() const { return generation_; }
  // Publishes newly rasterised glyphs to the texture (one rectangle upload).
  void flush();

 private:
  Font() = default;
  void clearAtlas();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Texture> atlas_;
  std::map<uint64_t, Glyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  int dirtyX0_ = kAtlasSize, dirtyY0_ = kAtlasSize, dirtyX1_ = 0, dirtyY1_ = 0;
  uint64_t generation_ = 0;
};

// Decodes UTF-8; bad bytes read as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace engine
