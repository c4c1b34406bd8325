#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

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

uint8_t toByte(float v) {
  if (!(v > 0.f)) return 0;  // also NaN
  if (v >= 1.f) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.f));
}
}  // namespace

Rgba8 Rgba8::fromColor(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

Color Rgba8::toColor() const { return Color(r, g, b, a) / 255.f; }

Texture::Texture(int width, int height, Rgba8 fill) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    if (width != 0 || height != 0) logWarning("texture size ", width, "x", height, " refused; empty texture");
    return;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, fill);
  apply();
}

std::shared_ptr<Texture> Texture::loadPng(const std::string& path, std::string* error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = std::string("cannot read PNG '") + path + "': " + stbi_failure_reason();
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    stbi_image_free(data);
    if (error) *error = "PNG '" + path + "' is too large";
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->width_ = w;
  t->height_ = h;
  t->pixels_.resize(static_cast<size_t>(w) * h);
  // Files store the top row first; our row 0 is the bottom one.
  for (int y = 0; y < h; ++y) {
    const stbi_uc* src = data + static_cast<size_t>(h - 1 - y) * w * 4;
    std::copy_n(reinterpret_cast<const Rgba8*>(src), w, t->pixels_.data() + static_cast<size_t>(y) * w);
  }
  stbi_image_free(data);
  t->setName(std::filesystem::path(path).stem().string());
  t->apply();
  return t;
}

bool Texture::savePng(const std::string& path) const {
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
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture::setPixel(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

std::vector<Rgba8> Texture::pixels(int x, int y, int w, int h) const {
  std::vector<Rgba8> out;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return out;
  out.reserve(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(pixel(x + i, y + j));
  return out;
}

void Texture::setPixels(int x, int y, int w, int h, const std::vector<Rgba8>& block) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
  if (block.size() < static_cast<size_t>(w) * h) {
    logWarning("texture '", name_, "': block of ", block.size(), " pixels for a ", w, "x", h, " area ignored");
    return;
  }
  // Clipped to the texture; a block wholly beside or beyond it changes nothing.
  const int x0 = int(std::max<int64_t>(x, 0)), x1 = int(std::min<int64_t>(int64_t(x) + w, width_));
  const int y0 = int(std::max<int64_t>(y, 0)), y1 = int(std::min<int64_t>(int64_t(y) + h, height_));
  if (x1 <= x0 || y1 <= y0) return;
  for (int j = y0; j < y1; ++j)
    std::copy(block.begin() + static_cast<ptrdiff_t>(j - y) * w + (x0 - x),
              block.begin() + static_cast<ptrdiff_t>(j - y) * w + (x1 - x),
              pixels_.begin() + static_cast<ptrdiff_t>(j) * width_ + x0);
}

void Texture::fill(Rgba8 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Texture::apply() { applyRect(0, 0, width_, height_); }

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
  if (dataDir_.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::string error;
  auto t = Texture::loadPng(path, &error);
  if (!t) {
    logError(error);
    return nullptr;
  }
  t->setName(name);
  textures_[name] = t;
  return t;
}

}  // namespace engine
