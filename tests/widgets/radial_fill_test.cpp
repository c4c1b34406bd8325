// Radial fills of images: the filled share of the rectangle and which part it is.
#include <cmath>

#include "engine/widgets/image.hpp"
#include "widget_fixture.hpp"

using namespace engine;

namespace {
struct Tri {
  Vec2 a, b, c;
};
float cross(Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; }
float area(const Tri& t) { return std::abs(cross(t.b - t.a, t.c - t.a)) * 0.5f; }
bool inside(const Tri& t, Vec2 p) {
  const float d1 = cross(t.b - t.a, p - t.a), d2 = cross(t.c - t.b, p - t.b), d3 = cross(t.a - t.c, p - t.c);
  return area(t) > 1e-3f && ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0));
}
std::vector<Tri> triangles(const UiDrawList& l) {
  std::vector<Tri> out;
  for (size_t i = 0; i + 2 < l.indices.size(); i += 3)
    out.push_back({l.vertices[l.indices[i]].position, l.vertices[l.indices[i + 1]].position,
                   l.vertices[l.indices[i + 2]].position});
  return out;
}
}  // namespace

TEST_F(WidgetFixture, RadialFillCoversItsShareOfTheTurn) {
  // A 200 × 100 image in the lower-left corner: screen x 0..200, y 620..720 (y down).
  auto& r = rect("Ring", {200, 100}, nullptr, {0, 0}, {0, 0});
  auto& img = r.object().addComponent<Image>();
  img.imageType = ImageType::Filled;
  img.fillMethod = FillMethod::Radial;
  // In the rectangle's own terms, −1 … 1 across and up, to screen pixels.
  auto px = [](float u, float v) { return Vec2((u + 1.f) * 100.f, 720.f - (v + 1.f) * 50.f); };

  struct Case {
    float amount;
    int origin;
    bool clockwise;
    float share;        // of the rectangle's area
    Vec2 filled, open;  // points that must be in and out
  } cases[] = {
      {0.f, 0, true, 0.f, {9, 9}, {0, -0.5f}},
      {std::nanf(""), 0, true, 0.f, {9, 9}, {0, -0.5f}},
      // From the bottom, clockwise on screen: first the lower-left quarter.
      {0.25f, 0, true, 0.25f, {-0.5f, -0.5f}, {0.5f, -0.5f}},
      {0.25f, 0, false, 0.25f, {0.5f, -0.5f}, {-0.5f, -0.5f}},
      // Reaching the corner is an eighth of the area even on a wide rectangle.
      {0.125f, 0, true, 0.125f, {-0.9f, -0.95f}, {-0.95f, -0.5f}},
      // From the right, half a turn clockwise: the lower half.
      {0.5f, 1, true, 0.5f, {0.f, -0.5f}, {0.f, 0.5f}},
      {0.5f, 3, true, 0.5f, {0.f, 0.5f}, {0.f, -0.5f}},
      {0.25f, 2, true, 0.25f, {0.5f, 0.5f}, {-0.5f, 0.5f}},
      // 0.6 of a turn is 36° past the top: the half plus a triangle of tan 36° / 8.
      {0.6f, 0, true, 0.5f + std::tan(glm::radians(36.f)) / 8.f, {0.3f, 0.9f}, {0.9f, 0.9f}},
      {0.99f, 0, true, 1.f - std::tan(glm::radians(3.6f)) / 8.f, {0.5f, 0.5f}, {0.02f, -0.99f}},
      {1.f, 0, true, 1.f, {0.99f, -0.99f}, {9, 9}},
  };
  for (const Case& c : cases) {
    img.fillAmount = c.amount;
    img.fillOrigin = c.origin;
    img.clockwise = c.clockwise;
    layout();
    const UiDrawList& l = widgets->drawList();
    const auto tris = triangles(l);
    float sum = 0.f;
    for (const Tri& t : tris) sum += area(t);
    EXPECT_NEAR(sum / (200.f * 100.f), c.share, 1e-4f) << c.amount << " from " << c.origin;
    auto covered = [&](Vec2 p) {
      for (const Tri& t : tris)
        if (inside(t, px(p.x, p.y))) return true;
      return false;
    };
    if (c.share > 0.f) {
      EXPECT_TRUE(covered(c.filled)) << c.amount << " from " << c.origin;
      EXPECT_FALSE(covered(c.open)) << c.amount << " from " << c.origin;
    }
    // Every vertex inside the rectangle, and the whole sprite spread over it.
    for (const UiVertex& v : l.vertices) {
      EXPECT_GE(v.position.x, -1e-3f);
      EXPECT_LE(v.position.x, 200.001f);
      EXPECT_NEAR(v.uv.x, v.position.x / 200.f, 1e-5f);
      EXPECT_NEAR(v.uv.y, (720.f - v.position.y) / 100.f, 1e-5f);
    }
  }
}

TEST(RadialFillFan, OriginsWrapAndTheFanClosesOnAFullTurn) {
  EXPECT_EQ(radialFillFan(0.3f, 5, true), radialFillFan(0.3f, 1, true));
  EXPECT_EQ(radialFillFan(0.3f, -1, true), radialFillFan(0.3f, 3, true));
  const auto full = radialFillFan(1.f, 0, false);
  ASSERT_EQ(full.size(), 7u);  // hub, start, four corners, start again
  EXPECT_EQ(full[1], Vec2(0, -1));
  EXPECT_EQ(full[2], Vec2(1, -1));  // counter-clockwise from the bottom turns right first
  EXPECT_EQ(full.back(), full[1]);
}
