#pragma once
// RGBA8 texture with a CPU pixel array. Writes change the CPU copy; apply()
// marks what changed so the renderer uploads it (the whole image or a rectangle).
// A file may be read with its pixels left encoded: they are decoded on their
// first use (any pixel read or write, the upload, saving), so a run that never
// draws never decodes them. Its size, name and pending upload are known at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace engine {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba8&) const = default;
  static Rgba8 fromColor(const Color& c);
  Color toColor() const;
};

class Texture {
 public:
  static constexpr const char* kAssetKind = "texture";

  Texture() = default;
  Texture(int width, int height, Rgba8 fill = {0, 0, 0, 255});
  Texture(Texture&&) = default;
  Texture& operator=(Texture&&) = default;
  // Null with `error` set when the file cannot be read or is no PNG of a
  // usable size. `decodeOnUse`: only the header is read now; should the rest
  // turn out broken on first use, the error is logged and the pixels stay
  // transparent black.
  static std::shared_ptr<Texture> loadPng(const std::string& path, std::string* error = nullptr,
                                          bool decodeOnUse = false);
  bool savePng(const std::string& path) const;
  // The bytes a PNG's pixels take once decoded, from its header alone; 0 when
  // the file cannot be read as a PNG.
  static uint64_t pngPixelBytes(const std::string& path);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Pixel access; (0, 0) is the bottom-left pixel, as texture coordinates run.
  // Writes outside the image are ignored, reads outside give transparent black.
  Rgba8 pixel(int x, int y) const;
  void setPixel(int x, int y, Rgba8 c);
  void setPixel(int x, int y, const Color& c) { setPixel(x, y, Rgba8::fromColor(c)); }
  // A w × h block, row by row from its bottom-left corner.
  std::vector<Rgba8> pixels(int x, int y, int w, int h) const;
  void setPixels(int x, int y, int w, int h, const std::vector<Rgba8>& block);
  void fill(Rgba8 c);
  const std::vector<Rgba8>& data() const {
    needPixels();
    return pixels_;
  }
  std::vector<Rgba8>& mutableData() {
    needPixels();
    return pixels_;
  }
  bool pixelsDecoded() const;  // false while a file's pixels wait for their first use

  // Publishes CPU changes to the GPU copy. Without a rectangle, everything.
  void apply();
  void applyRect(int x, int y, int w, int h);

  // Renderer side: what must be uploaded since the last upload.
  struct DirtyRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
  };
  const DirtyRect& pendingUpload() const { return dirty_; }
  void markUploaded() { dirty_ = {}; }
  uint64_t version() const { return version_; }  // bumps at each apply

  // Sampling: nearest (pixel art, maps) or linear.
  bool filterLinear = true;
  bool repeat = false;
  // Opaque slot for the renderer's GPU object.
  uint32_t gpuHandle = 0;
  std::shared_ptr<void> gpuOwner;

 private:
  // A file's bytes until the first use of its pixels decodes them (once, even
  // when two threads read at the same time).
  struct Encoded {
    std::once_flag once;
    std::atomic<bool> decoded{false};
    std::string bytes;
    std::string path;  // for the message, should decoding fail
  };
  void needPixels() const {
    if (encoded_) decode();
  }
  void decode() const;

  int width_ = 0, height_ = 0;
  std::string name_;
  mutable std::vector<Rgba8> pixels_;
  std::unique_ptr<Encoded> encoded_;
  DirtyRect dirty_{};
  uint64_t version_ = 0;
};

}  // namespace engine
