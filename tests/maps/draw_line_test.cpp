/*
 * Checks the drawing primitives of the route map pixel by pixel: world to map conversion, the line
 * brush, clipping at the border and the circle outline. The painter tests run one engine frame so
 * that the component has its texture, then blank it, so whatever painted() finds was drawn by the
 * call under test. The circle tests need no engine and draw on small textures of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/engine.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "maps/texture_drawing.hpp"

using engine::Rgba8;
using Pixels = std::set<std::pair<int, int>>;

namespace {

constexpr Rgba8 kBlank{0, 0, 0, 0};

struct PainterTest : ::testing::Test {
  DrawMiniMapTexture* painter = nullptr;
  void SetUp() override {
    engine::Engine::get().reset();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("maps"));
    auto& o = engine::Engine::get().activeScene()->createObject("MiniMap");
    painter = &o.addComponent<DrawMiniMapTexture>();
    // The texture is used right after this frame, so the frame must come before the fill.
    engine::Engine::get().frame(1.0 / 60.0);
    painter->texture->fill(kBlank);
  }
  void TearDown() override { engine::Engine::get().reset(); }
};

// Collects the coordinates of the pixels that differ from kBlank; something drawn in kBlank itself
// would go unnoticed.
Pixels painted(const engine::Texture& t) {
  Pixels out;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x)
      if (t.pixel(x, y) != kBlank) out.insert({x, y});
  return out;
}

// A first pixel plus 2 × 2 blocks given by their lower-left corners.
Pixels lineOf(std::pair<int, int> first, std::initializer_list<std::pair<int, int>> blocks) {
  Pixels out{first};
  for (auto [x, y] : blocks)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) out.insert({x + i, y + j});
  return out;
}

}  // namespace

// The expected values follow x = (world.x / 4490 + 0.4975) * 1024 and y = (world.z / 4500 +
// 0.47225) * 1024. For world x 449 that is (0.1 + 0.4975) * 1024 = 611.84.
TEST_F(PainterTest, ConvertToMinimapPlacesTheCityOnTheTexture) {
  struct Case {
    engine::Vec3 world;
    float x, y;
  } cases[] = {
      {{0.f, 0.f, 0.f}, 509.44f, 483.584f},
      {{0.f, 123.f, 0.f}, 509.44f, 483.584f},  // height is ignored
      {{-0.4975f * 4490.f, 0.f, -0.47225f * 4500.f}, 0.f, 0.f},
      {{0.5025f * 4490.f, 0.f, 0.52775f * 4500.f}, 1024.f, 1024.f},
      {{449.f, 0.f, -450.f}, 611.84f, 381.184f},
  };
  for (const auto& c : cases) {
    const engine::Vec2 m = painter->ConvertToMinimap(c.world);
    EXPECT_NEAR(m.x, c.x, 0.01f) << c.world.x;
    EXPECT_NEAR(m.y, c.y, 0.01f) << c.world.z;
  }
}

// A line of n steps along its longer axis sets the first pixel and then a block for each of steps
// 1 to n - 1, with the block's lower-left corner one pixel left of and below the step. From (30,5)
// to (26,5), the steps at x 29, 28 and 27 give blocks at 28, 27 and 26. The last block still
// covers the end pixel, because it reaches one further left; a line going right leaves its end
// blank.
TEST_F(PainterTest, DrawLineWalksWithTheBrushAndStopsOneShort) {
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    Pixels expected;
  } cases[] = {
      {"same pixel", 40, 40, 40, 40, {{40, 40}}},
      {"adjacent pixel", 40, 40, 41, 41, {{40, 40}}},
      {"shallow", 10, 10, 16, 12, lineOf({10, 10}, {{10, 9}, {11, 10}, {12, 10}, {13, 10}, {14, 11}})},
      {"45 degrees", 100, 100, 104, 104, lineOf({100, 100}, {{100, 100}, {101, 101}, {102, 102}})},
      {"steep, both axes falling", 50, 60, 49, 55, lineOf({50, 60}, {{49, 58}, {49, 57}, {48, 56}, {48, 55}})},
      {"horizontal leftwards", 30, 5, 26, 5, lineOf({30, 5}, {{28, 4}, {27, 4}, {26, 4}})},
  };
  for (const auto& c : cases) {
    painter->texture->fill(kBlank);
    painter->DrawLine(c.x0, c.y0, c.x1, c.y1, engine::Color(1.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(painted(*painter->texture), c.expected) << c.what;
  }
}

TEST_F(PainterTest, FirstPixelTakesTheColourAndTheBrushIsMagenta) {
  // The first step is at x 9 and its block covers 8 and 9, so the green pixel survives. Going
  // right, the first block would paint over it.
  painter->DrawLine(10, 10, 0, 10, engine::Color(0.f, 1.f, 0.f, 1.f));  // leftwards: no block covers it
  EXPECT_EQ(painter->texture->pixel(10, 10), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(painter->texture->pixel(5, 9), (Rgba8{255, 0, 255, 255}));
}

TEST_F(PainterTest, DrawingOffTheEdgeIsClipped) {
  painter->DrawLine(-5, -5, 3, 3, engine::Color(1.f, 0.f, 1.f, 1.f));
  painter->DrawStation(1020, 1020);
  EXPECT_EQ(painter->texture->pixel(0, 0), (Rgba8{255, 0, 255, 255}));
  EXPECT_EQ(painter->texture->width(), DrawMiniMapTexture::kMapSize);
}

TEST(CircleOutline, RingOfTheRadiusAroundTheCentre) {
  engine::Texture t(64, 64, kBlank);
  const Rgba8 red{255, 0, 0, 255};
  drawCircleOutline(t, 30, 32, 10, red);
  const Pixels ring = painted(t);
  ASSERT_FALSE(ring.empty());
  // The four points straight across from the centre must be hit exactly; the distance band below
  // allows the rest of the ring to be rounded.
  for (auto p : {std::pair{40, 32}, {20, 32}, {30, 42}, {30, 22}}) EXPECT_TRUE(ring.count(p)) << p.first << "," << p.second;
  for (auto [x, y] : ring) {
    EXPECT_EQ(t.pixel(x, y), red);
    const float d = std::hypot(float(x - 30), float(y - 32));
    EXPECT_GT(d, 9.4f);
    EXPECT_LT(d, 10.6f);
    // Closed: every ring pixel touches at least two others.
    int touching = 0;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) touching += (i || j) && ring.count({x + i, y + j});
    EXPECT_GE(touching, 2) << x << "," << y;
  }
  EXPECT_EQ(t.pixel(30, 32), kBlank);  // outline only

  engine::Texture edge(8, 8, kBlank);
  drawCircleOutline(edge, 0, 0, 5, red);  // mostly off the picture: no fault, the rest drawn
  // The centre sits in the corner, so only a quarter of the circle can land on the picture.
  EXPECT_EQ(edge.pixel(5, 0), red);
}
