#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/render/texture.hpp"
#include "engine/resources.hpp"

namespace fs = std::filesystem;
using engine::Rgba8;
using engine::Texture;

namespace {
fs::path tempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("stopline_tex_" + name + "_" + std::to_string(::getpid()));
  // Clears leftovers from an earlier run that had the same process id, so tests start with an
  // empty folder. Callers delete it themselves.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
}  // namespace

TEST(Texture, PixelsBlocksAndBounds) {
  Texture t(4, 3, {1, 2, 3, 255});
  t.setPixel(0, 0, Rgba8{255, 0, 0, 255});
  t.setPixel(9, 9, Rgba8{9, 9, 9, 9});  // outside: ignored
  t.setPixel(-1, 0, Rgba8{9, 9, 9, 9});
  EXPECT_EQ(t.pixel(0, 0), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(t.pixel(4, 0), (Rgba8{0, 0, 0, 0}));  // outside reads as transparent black
  EXPECT_EQ(t.pixel(0, -1), (Rgba8{0, 0, 0, 0}));

  // A block hanging over the right and top edges writes only what lies inside.
  std::vector<Rgba8> block;
  // Red holds the index within the block, so a pixel shows which entry reached it. Placed at (2,
  // 1) in a 4 by 3 image, pixel (3, 2) is row 1, column 1 of the block: 1 × 3 + 1 = 4.
  for (int i = 0; i < 9; ++i) block.push_back({static_cast<uint8_t>(i), 0, 0, 255});
  t.setPixels(2, 1, 3, 3, block);
  EXPECT_EQ(t.pixel(2, 1).r, 0);
  EXPECT_EQ(t.pixel(3, 1).r, 1);
  EXPECT_EQ(t.pixel(2, 2).r, 3);  // second row of the block
  EXPECT_EQ(t.pixel(3, 2).r, 4);
  // Reading does not shrink the block: all 9 entries come back, those outside as transparent
  // black.
  auto back = t.pixels(2, 1, 3, 3);
  ASSERT_EQ(back.size(), 9u);
  EXPECT_EQ(back[1].r, 1);
  EXPECT_EQ(back[2], (Rgba8{0, 0, 0, 0}));  // column 4 is outside
  // A short block is refused rather than read past its end.
  t.setPixels(0, 0, 2, 2, {Rgba8{7, 7, 7, 7}});
  EXPECT_EQ(t.pixel(0, 0), (Rgba8{255, 0, 0, 255}));
}

// Blocks wholly outside the texture, with rows that overlap it, change nothing.
TEST(Texture, BlocksBesideOrBeyondTheTextureChangeNothing) {
  struct Case {
    int x, y, w, h;
  };
  const Case cases[] = {
      {-5, 0, 5, 3},   // ends on the left edge
      {-9, 1, 4, 2},   // further left
      {8, 0, 3, 3},    // starts on the right edge
      {12, -1, 6, 5},  // further right, taller than the texture
      {0, 3, 8, 2},    // below
      {0, -2, 8, 2},   // above
      {2147483000, 0, 4, 1},  // near the end of int
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    Texture t(8, 3, {1, 2, 3, 255});
    const std::vector<Rgba8> before = t.data();
    t.setPixels(c.x, c.y, c.w, c.h, std::vector<Rgba8>(size_t(c.w) * c.h, Rgba8{200, 0, 0, 255}));
    EXPECT_EQ(t.data(), before);
  }
}

TEST(Texture, ApplyMarksTheUnionOfChangedAreas) {
  Texture t(64, 64);
  // Empties the pending area first, so only the two calls below count.
  t.markUploaded();
  const auto v = t.version();
  t.applyRect(10, 10, 4, 4);
  t.applyRect(30, 5, 2, 2);
  EXPECT_EQ(t.version(), v + 2);
  // One rectangle covers both areas: x runs from 10 to 32, so w is 22, and y from 5 to 14, so h is
  // 9.
  const auto& d = t.pendingUpload();
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 5);
  EXPECT_EQ(d.w, 22);
  EXPECT_EQ(d.h, 9);
  t.markUploaded();
  // From 60 only 4 pixels are left before the edge at 64.
  t.applyRect(60, 60, 100, 100);  // clipped to the image
  EXPECT_EQ(t.pendingUpload().w, 4);
  EXPECT_EQ(t.pendingUpload().h, 4);
  t.markUploaded();
  t.applyRect(70, 70, 5, 5);  // wholly outside: nothing to upload
  EXPECT_TRUE(t.pendingUpload().empty());
}

TEST(Texture, PngRoundTripKeepsBottomLeftOrigin) {
  const fs::path dir = tempDir("png");
  Texture t(3, 2, {0, 0, 0, 255});
  // PNG stores its top row first, so marking opposite corners shows up a missing or doubled flip.
  t.setPixel(0, 0, Rgba8{255, 0, 0, 255});    // bottom-left
  t.setPixel(2, 1, Rgba8{0, 0, 255, 128});    // top-right, half transparent
  ASSERT_TRUE(t.savePng((dir / "a.png").string()));
  std::string err;
  auto back = Texture::loadPng((dir / "a.png").string(), &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  // Every byte must match, including the half-transparent alpha of 128.
  EXPECT_EQ(back->data(), t.data());
  EXPECT_FALSE(back->pendingUpload().empty());  // a loaded image is ready to upload

  EXPECT_FALSE(Texture::loadPng((dir / "missing.png").string(), &err));
  EXPECT_FALSE(err.empty());
  // An empty texture has no pixels to write, so saving it fails.
  EXPECT_FALSE(Texture().savePng((dir / "empty.png").string()));
  fs::remove_all(dir);
}

TEST(Texture, ResourcesLoadCacheAndRefuseEscapes) {
  engine::Engine::get().reset();
  const fs::path dir = tempDir("res");
  fs::create_directories(dir / "textures" / "icons");
  Texture(2, 2, {0, 255, 0, 255}).savePng((dir / "textures" / "icons" / "stop.png").string());
  // This file really exists one level above the textures folder, so "../outside" must fail because
  // of its path and not because nothing is there.
  Texture(2, 2).savePng((dir / "outside.png").string());
  auto& res = engine::Engine::get().resources();
  res.setDataDir(dir.string());

  auto a = res.texture("icons/stop");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "icons/stop");
  EXPECT_EQ(a->pixel(1, 1), (Rgba8{0, 255, 0, 255}));
  // Compares pointers: the second request returns the image already loaded.
  EXPECT_EQ(res.texture("icons/stop"), a);  // cached
  for (const char* bad : {"../outside", "icons/../../outside", "/etc/passwd", ""})
    EXPECT_FALSE(res.texture(bad)) << bad;
  EXPECT_FALSE(res.texture("nothing"));

  // The asset kind resolves scene-file references and writes them back by name.
  engine::Registry reg;
  engine::registerEngineComponents(reg);
  const auto* kind = reg.assetKind("texture");
  ASSERT_TRUE(kind);
  // A texture reference names no objects or other assets, so these lookups can all return null.
  struct NoReader : engine::FieldReader {
    engine::SceneObject* objectById(int64_t) override { return nullptr; }
    engine::Component* componentById(int64_t) override { return nullptr; }
    std::shared_ptr<void> asset(const std::string&, const engine::Json&) override { return nullptr; }
    const engine::Registry& registry() const override { return *r; }
    engine::Registry* r;
  } reader;
  reader.r = &reg;
  // The asset kind shares the cache used above, so it returns the same image.
  EXPECT_EQ(kind->read(engine::Json{{"name", "icons/stop"}}, reader), a);
  EXPECT_THROW(kind->read(engine::Json(3), reader), engine::FieldError);
  fs::remove_all(dir);
}

// A file read with its pixels left for their first use: the size and the upload
// are known at once, and whichever way the pixels are first reached, they are
// the file's.
TEST(Texture, PixelsDecodedOnFirstUseAreTheFiles) {
  const fs::path dir = tempDir("lazy");
  Texture original(5, 3, {10, 20, 30, 255});
  original.setPixel(0, 0, Rgba8{255, 0, 0, 255});
  original.setPixel(4, 2, Rgba8{0, 0, 255, 128});
  const std::string png = (dir / "a.png").string();
  ASSERT_TRUE(original.savePng(png));

  struct Use {
    const char* name;
    std::function<std::vector<Rgba8>(Texture&)> pixelsAfter;
  };
  const Use uses[] = {
      {"data", [](Texture& t) { return t.data(); }},
      {"mutableData", [](Texture& t) { return t.mutableData(); }},
      {"pixel", [](Texture& t) {
         std::vector<Rgba8> v;
         for (int y = 0; y < t.height(); ++y)
           for (int x = 0; x < t.width(); ++x) v.push_back(t.pixel(x, y));
         return v;
       }},
      {"pixels", [](Texture& t) { return t.pixels(0, 0, t.width(), t.height()); }},
      {"setPixel keeps the rest", [](Texture& t) {
         t.setPixel(1, 1, t.pixel(1, 1));
         return t.data();
       }},
      {"setPixels keeps the rest", [](Texture& t) {
         t.setPixels(2, 0, 1, 1, {Rgba8{10, 20, 30, 255}});
         return t.data();
       }},
      {"savePng", [&](Texture& t) {
         const std::string copy = (dir / "copy.png").string();
         EXPECT_TRUE(t.savePng(copy));
         return Texture::loadPng(copy)->data();
       }},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.name);
    std::string err;
    auto t = Texture::loadPng(png, &err, true);
    ASSERT_TRUE(t) << err;
    EXPECT_FALSE(t->pixelsDecoded());
    EXPECT_EQ(t->width(), 5);
    EXPECT_EQ(t->height(), 3);
    EXPECT_EQ(t->name(), "a");
    EXPECT_EQ(t->pendingUpload().w, 5);  // ready to upload, as a decoded file is
    EXPECT_EQ(t->pendingUpload().h, 3);
    EXPECT_EQ(u.pixelsAfter(*t), original.data());
    EXPECT_TRUE(t->pixelsDecoded());
  }

  // Only the header is read at first: a file broken after it still loads, and on
  // first use its pixels are transparent black of the header's size.
  std::string bytes;
  ASSERT_EQ(engine::readWholeFile(png, bytes), engine::FileRead::ok);
  const std::string cut = (dir / "cut.png").string();
  {
    std::ofstream out(cut, std::ios::binary);
    out << bytes.substr(0, 40);
  }
  std::string err;
  EXPECT_FALSE(Texture::loadPng(cut, &err));  // decoded at once: refused
  EXPECT_FALSE(err.empty());
  auto broken = Texture::loadPng(cut, &err, true);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->data(), std::vector<Rgba8>(15, Rgba8{0, 0, 0, 0}));
  EXPECT_FALSE(Texture::loadPng((dir / "missing.png").string(), &err, true));
  fs::remove_all(dir);
}

// A headless engine leaves the pixels of the data folder's textures for their
// first use; a drawing one decodes them as it reads them.
TEST(Texture, ResourcesDecodeOnUseOnlyWhenHeadless) {
  auto& e = engine::Engine::get();
  e.reset();
  const fs::path dir = tempDir("headless");
  fs::create_directories(dir / "textures");
  Texture(2, 2, {0, 255, 0, 255}).savePng((dir / "textures" / "green.png").string());
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "drawing");
    e.setHeadless(headless);
    e.resources().setDataDir(dir.string());
    auto t = e.resources().texture("green");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelsDecoded(), !headless);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->pixel(1, 0), (Rgba8{0, 255, 0, 255}));
  }
  e.setHeadless(true);
  fs::remove_all(dir);
}
