/*
 * Reads a TrueType face through stb_truetype, answers metric queries from it and packs rasterised
 * glyphs into a shared atlas texture. glyph() looks in the cache first, then draws the bitmap into
 * the current shelf, a row of glyphs filled left to right, and widens a dirty rectangle. That
 * rectangle reaches the texture's published state only through flush(), so call it after the
 * glyphs are requested and before they are drawn. When the shelves run out, the atlas is emptied
 * and the generation rises. A separate function turns UTF-8 text into the code points used here.
 */
#include "engine/widgets/font.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>

namespace engine {

struct Font::Impl {
  // stb's font info points into these bytes rather than copying them, so they must live, unmoved,
  // as long as info is used.
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  // stb's scales are for the ascent-to-descent height; sizes here are that height too.
  float scale(float size) const { return size / float(ascent - descent); }
};

std::shared_ptr<Font> Font::load(const std::string& path, std::string* error) {
  // Opened at the end so that tellg() gives the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open font '" + path + "'";
    return nullptr;
  }
  // In one read at its size: a font is hundreds of kilobytes, too many for a byte-wise copy.
  const std::streamoff size = in.tellg();
  // An empty file gives an empty vector, which fromBytes() turns down as not a font.
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    if (error) *error = "cannot read font '" + path + "'";
    return nullptr;
  }
  auto f = fromBytes(std::move(bytes), error);
  if (!f && error) *error = "'" + path + "': " + *error;
  return f;
}

std::shared_ptr<Font> Font::fromBytes(std::vector<uint8_t> bytes, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  // The header of a font file takes 12 bytes; anything shorter gets -1 here and is never handed to
  // stb.
  const int offset = impl->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
    if (error) *error = "not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  if (impl->ascent - impl->descent <= 0) {
    if (error) *error = "font has no vertical metrics";
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  f->impl_ = std::move(impl);
  f->atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Rgba8{255, 255, 255, 0});
  f->atlas_->setName("font atlas");
  f->atlas_->apply();
  return f;
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

// Font units times scale: with ascent 1500 and descent -500, size 20 gives 20 / 2000 = 0.01, so an
// advance of 1000 units is 10.
float Font::advance(uint32_t cp, float size) const {
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, int(cp), &adv, &lsb);
  return float(adv) * impl_->scale(size);
}
float Font::kerning(uint32_t a, uint32_t b, float size) const {
  return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->scale(size);
}
float Font::ascent(float size) const { return float(impl_->ascent) * impl_->scale(size); }
float Font::descent(float size) const { return float(impl_->descent) * impl_->scale(size); }
float Font::lineHeight(float size) const {
  return float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->scale(size);
}
bool Font::hasGlyph(uint32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, int(cp)) != 0; }

void Font::clearAtlas() {
  glyphs_.clear();
  atlas_->fill(Rgba8{255, 255, 255, 0});
  atlas_->apply();
  shelfX_ = shelfY_ = shelfH_ = 0;
  // Minimum at the far edge and maximum at 0 mean an empty rectangle, which the first new glyph
  // replaces through min and max.
  dirtyX0_ = dirtyY0_ = kAtlasSize;
  dirtyX1_ = dirtyY1_ = 0;
  ++generation_;
}

// The pointer stays valid while other glyphs are added, as map nodes do not move, but not past
// clearAtlas(). Null with an unchanged generation means the glyph is too big for the atlas; after
// a generation change a retry can succeed.
const Font::Glyph* Font::glyph(uint32_t cp, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 256);
  // The clamp to 256 keeps the size inside the low 16 bits, so code point and size cannot collide.
  const uint64_t key = (uint64_t(cp) << 16) | uint64_t(pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

  const float s = impl_->scale(float(pixelSize));
  Glyph g;
  stbtt_GetCodepointBitmapBox(&impl_->info, int(cp), s, s, &g.x0, &g.y0, &g.x1, &g.y1);
  const int w = g.x1 - g.x0, h = g.y1 - g.y0;
  // Glyphs without ink, such as a space, take no atlas room but are cached all the same.
  if (w > 0 && h > 0) {
    constexpr int pad = 1;  // keeps linear filtering from bleeding neighbours in
    if (w + pad > kAtlasSize || h + pad > kAtlasSize) return nullptr;
    // With shelfX_ at 1000, a glyph 30 wide needs 1031 of 1024 columns, so a new shelf starts
    // below the tallest glyph of this one.
    if (shelfX_ + w + pad > kAtlasSize) {
      shelfX_ = 0;
      shelfY_ += shelfH_;
      shelfH_ = 0;
    }
    if (shelfY_ + h + pad > kAtlasSize) {
      clearAtlas();
      return nullptr;  // callers retry after the generation change
    }
    std::vector<uint8_t> cov(size_t(w) * size_t(h));
    stbtt_MakeCodepointBitmap(&impl_->info, cov.data(), w, h, w, s, s, int(cp));
    g.atlasX = shelfX_;
    g.atlasY = shelfY_;
    // The texture's rows run from the bottom; the bitmap's from the top.
    std::vector<Rgba8> block(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) block[size_t(y) * w + x] = Rgba8{255, 255, 255, cov[size_t(h - 1 - y) * w + x]};
    // A glyph 20 high at atlasY 0 fills texture rows 1004 to 1023.
    atlas_->setPixels(g.atlasX, kAtlasSize - g.atlasY - h, w, h, block);
    dirtyX0_ = std::min(dirtyX0_, g.atlasX);
    dirtyX1_ = std::max(dirtyX1_, g.atlasX + w);
    dirtyY0_ = std::min(dirtyY0_, kAtlasSize - g.atlasY - h);
    dirtyY1_ = std::max(dirtyY1_, kAtlasSize - g.atlasY);
    shelfX_ += w + pad;
    shelfH_ = std::max(shelfH_, h + pad);
  }
  return &glyphs_.emplace(key, g).first->second;
}

void Font::flush() {
  if (dirtyX1_ <= dirtyX0_ || dirtyY1_ <= dirtyY0_) return;
  atlas_->applyRect(dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_);
  dirtyX0_ = dirtyY0_ = kAtlasSize;
  dirtyX1_ = dirtyY1_ = 0;
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    // n counts the continuation bytes that must follow, or is -1 for a byte that cannot start a
    // sequence. C3 A9 gives n = 1, cp = 3, then (3 << 6) | 0x29 = 0xE9.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1f) : n == 2 ? (c & 0x0f) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      if (i + size_t(k) >= s.size() || (uint8_t(s[i + k]) & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3f);
    }
    // Skips only the lead byte, so E2 41 reads as U+FFFD followed by 'A' and the good byte is not
    // lost.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(n) + 1;
  }
  return out;
}

}  // namespace engine
