/*
 * Holds RGBA8 pixels in memory, bottom row first, and moves them to and from PNG files through
 * stb, flipping the rows both ways. A loaded file either becomes pixels at once or keeps its
 * encoded bytes until needPixels() leads to decode(). Pixel writes touch the CPU array alone; a
 * following apply() or applyRect() grows the pending rectangle and raises the version. The
 * Resources functions at the end share one mutex and hand out cached textures by name.
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"

// The one translation unit that holds the image reader and writer.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// Larger images are refused rather than risking size overflow.
constexpr int kMaxSide = 16384;

// The part of a w × h block at (x, y) that lies on a width × height image.
struct Clipped {
  int x0, x1, y0, y1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
// The sums run in 64 bits, since x + w could pass the int range. On an image 4 wide, x = -2 and w
// = 5 give x0 = 0 and x1 = 3; x = 6 gives x0 = 6 and x1 = 4, which empty() reports.
Clipped clipBlock(int x, int y, int w, int h, int width, int height) {
  return {int(std::max<int64_t>(x, 0)), int(std::min<int64_t>(int64_t(x) + w, width)), int(std::max<int64_t>(y, 0)),
          int(std::min<int64_t>(int64_t(y) + h, height))};
}

// Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and then 128. Values
// outside 0 to 1 are clamped first, so the cast cannot wrap.
uint8_t toByte(float v) {
  if (!(v > 0.f)) return 0;  // also NaN
  if (v >= 1.f) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.f));
}
}  // namespace

Rgba8 Rgba8::fromColor(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

Color Rgba8::toColor() const { return Color(r, g, b, a) / 255.f; }

Texture::Texture(int width, int height, Rgba8 fill) {
  // A refused size leaves an empty texture that can still be used: reads give transparent black
  // and apply() marks nothing. A 0 x 0 request ends the same way without a warning.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    if (width != 0 || height != 0) logWarning("texture size ", width, "x", height, " refused; empty texture");
    return;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, fill);
  apply();
}

namespace {
// Files store the top row first; our row 0 is the bottom one.
void copyRowsFlipped(const stbi_uc* data, int w, int h, Rgba8* out) {
  // With h = 3, output row 0 comes from file row 2 and row 2 from file row 0. The input must have
  // four bytes per pixel, so both callers ask stb for 4 channels.
  for (int y = 0; y < h; ++y)
    std::copy_n(reinterpret_cast<const Rgba8*>(data + static_cast<size_t>(h - 1 - y) * w * 4), w,
                out + static_cast<size_t>(y) * w);
}
}  // namespace

std::shared_ptr<Texture> Texture::loadPng(const std::string& path, std::string* error, bool decodeOnUse) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Texture> {
    if (error) *error = why;
    return nullptr;
  };
  std::string bytes;
  if (const FileRead r = readWholeFile(path, bytes); r != FileRead::ok)
    return fail("cannot read PNG '" + path + "': " + (r == FileRead::cannotOpen ? "cannot be opened" : "cannot be read"));
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) return fail("PNG '" + path + "' is too large");
  const auto* raw = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  auto tooLarge = [](int w, int h) { return w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide; };
  int w = 0, h = 0, n = 0;
  auto t = std::make_shared<Texture>();
  if (decodeOnUse) {
    if (!stbi_info_from_memory(raw, length, &w, &h, &n))
      return fail("cannot read PNG '" + path + "': " + stbi_failure_reason());
    if (tooLarge(w, h)) return fail("PNG '" + path + "' is too large");
    t->encoded_ = std::make_unique<Encoded>();
    // raw points into bytes, so this move has to come after the last use of raw.
    t->encoded_->bytes = std::move(bytes);
    t->encoded_->path = path;
  } else {
    stbi_uc* data = stbi_load_from_memory(raw, length, &w, &h, &n, 4);
    if (!data) return fail("cannot read PNG '" + path + "': " + stbi_failure_reason());
    if (tooLarge(w, h)) {
      stbi_image_free(data);
      return fail("PNG '" + path + "' is too large");
    }
    t->pixels_.resize(static_cast<size_t>(w) * h);
    copyRowsFlipped(data, w, h, t->pixels_.data());
    stbi_image_free(data);
  }
  // The size must be in place before apply(), which clips to it; otherwise no upload would be
  // pending. With decodeOnUse the upload is marked while pixels_ is still empty, and data()
  // decodes when it is read.
  t->width_ = w;
  t->height_ = h;
  t->setName(std::filesystem::path(path).stem().string());
  t->apply();
  return t;
}

uint64_t Texture::pngPixelBytes(const std::string& path) {
  int w = 0, h = 0, n = 0;
  if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0) return 0;
  return uint64_t(w) * uint64_t(h) * 4;
}

void Texture::decode() const {
  // Threads that arrive during decoding block until it ends, and later calls pass straight
  // through. encoded_ itself stays, as the once flag lives in it.
  std::call_once(encoded_->once, [this] {
    Encoded& e = *encoded_;
    // Filled to full size before decoding, so that a failure still leaves width_ * height_ entries
    // for pixel() and the block copies to index.
    pixels_.assign(static_cast<size_t>(width_) * height_, Rgba8{0, 0, 0, 0});
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(e.bytes.data()),
                                          static_cast<int>(e.bytes.size()), &w, &h, &n, 4);
    // The size is checked again because the buffer was sized from the earlier header pass, while
    // copyRowsFlipped() writes w * h pixels as the full decode reports them.
    if (!data) logError("cannot decode PNG '", e.path, "': ", stbi_failure_reason());
    else if (w != width_ || h != height_) logError("cannot decode PNG '", e.path, "': its header gives another size");
    else copyRowsFlipped(data, w, h, pixels_.data());
    stbi_image_free(data);
    std::string().swap(e.bytes);
    // The release pairs with the acquire in pixelsDecoded(): a thread that reads true there also
    // sees the finished pixels.
    e.decoded.store(true, std::memory_order_release);
  });
}

bool Texture::pixelsDecoded() const { return !encoded_ || encoded_->decoded.load(std::memory_order_acquire); }

bool Texture::savePng(const std::string& path) const {
  needPixels();
  if (width_ <= 0 || height_ <= 0) {
    logError("cannot save the empty texture '", name_, "' to ", path);
    return false;
  }
  std::vector<Rgba8> flipped(pixels_.size());
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixels_.data() + static_cast<size_t>(height_ - 1 - y) * width_, width_,
                flipped.data() + static_cast<size_t>(y) * width_);
  // Written next to the target and renamed, so a crash never leaves half a file.
  const std::string tmp = path + ".tmp";
  if (!stbi_write_png(tmp.c_str(), width_, height_, 4, flipped.data(), width_ * 4)) {
    logError("cannot write PNG '", path, "'");
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::error_code ec;
  // The error_code overloads report failure instead of throwing, so the temporary file can be
  // removed and false returned.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    logError("cannot write PNG '", path, "': ", ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

Rgba8 Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  needPixels();
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture::setPixel(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  needPixels();
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

std::vector<Rgba8> Texture::pixels(int x, int y, int w, int h) const {
  std::vector<Rgba8> out;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return out;
  // Transparent black outside the image, as pixel() reads it.
  out.assign(static_cast<size_t>(w) * h, Rgba8{0, 0, 0, 0});
  const Clipped c = clipBlock(x, y, w, h, width_, height_);
  if (c.empty()) return out;
  needPixels();
  // Destination offsets count from the block's corner: for x = -1 and w = 3 on a wide enough
  // image, columns 0 and 1 land in slots 1 and 2 of each row, and slot 0 stays transparent.
  for (int j = c.y0; j < c.y1; ++j)
    std::copy(pixels_.begin() + static_cast<ptrdiff_t>(j) * width_ + c.x0,
              pixels_.begin() + static_cast<ptrdiff_t>(j) * width_ + c.x1,
              out.begin() + static_cast<ptrdiff_t>(j - y) * w + (c.x0 - x));
  return out;
}

void Texture::setPixels(int x, int y, int w, int h, const std::vector<Rgba8>& block) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
  if (block.size() < static_cast<size_t>(w) * h) {
    logWarning("texture '", name_, "': block of ", block.size(), " pixels for a ", w, "x", h, " area ignored");
    return;
  }
  // Clipped to the texture; a block wholly beside or beyond it changes nothing.
  const Clipped c = clipBlock(x, y, w, h, width_, height_);
  if (c.empty()) return;
  needPixels();
  for (int j = c.y0; j < c.y1; ++j)
    std::copy(block.begin() + static_cast<ptrdiff_t>(j - y) * w + (c.x0 - x),
              block.begin() + static_cast<ptrdiff_t>(j - y) * w + (c.x1 - x),
              pixels_.begin() + static_cast<ptrdiff_t>(j) * width_ + c.x0);
}

void Texture::fill(Rgba8 c) {
  needPixels();
  std::fill(pixels_.begin(), pixels_.end(), c);
}

void Texture::apply() { applyRect(0, 0, width_, height_); }

// Clips the area, then merges it into what is pending: (0, 0, 2, 2) joined by (4, 4, 2, 2) becomes
// (0, 0, 6, 6), including the pixels between. An area wholly off the image leaves both rectangle
// and version alone.
void Texture::applyRect(int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), x1 = std::min(x + std::max(w, 0), width_);
  const int y0 = std::max(y, 0), y1 = std::min(y + std::max(h, 0), height_);
  if (x1 <= x0 || y1 <= y0) return;
  if (dirty_.empty()) {
    dirty_ = {x0, y0, x1 - x0, y1 - y0};
  } else {
    // One upload covers both pending areas.
    const int ux0 = std::min(dirty_.x, x0), uy0 = std::min(dirty_.y, y0);
    const int ux1 = std::max(dirty_.x + dirty_.w, x1), uy1 = std::max(dirty_.y + dirty_.h, y1);
    dirty_ = {ux0, uy0, ux1 - ux0, uy1 - uy0};
  }
  ++version_;
}

// Resources::texture lives here so the core does not depend on the image reader.
std::shared_ptr<Texture> Resources::texture(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  if (!safeName(name)) {
    logWarning("texture name '", name, "' refused: it would leave the data folder");
    return nullptr;
  }
  const std::string path = (std::filesystem::path(dataDir_) / "textures" / (name + ".png")).string();
  std::error_code ec;
  // A missing or broken file is not remembered, so a later request looks at the disk again.
  if (dataDir_.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::string error;
  // A headless run draws nothing: its pixels wait until something reads them.
  auto t = Texture::loadPng(path, &error, Engine::get().headless());
  if (!t) {
    logError(error);
    return nullptr;
  }
  // Replaces the file stem set by loadPng() with the full key: for "ui/icon" the stem is just
  // "icon".
  t->setName(name);
  textures_[name] = t;
  return t;
}

std::shared_ptr<Texture> Resources::addTexture(const std::string& name, std::shared_ptr<Texture> t) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto [it, added] = textures_.try_emplace(name, std::move(t));
  if (added) it->second->setName(name);
  return it->second;
}

// Looks in the cache alone, so false does not mean that the file is missing.
bool Resources::hasTexture(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return textures_.count(name) > 0;
}

}  // namespace engine
