#include <gtest/gtest.h>

#include "content/map_picture.hpp"

using namespace content;
using engine::Rgba8;

namespace {
float luma(Rgba8 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
}  // namespace

TEST(CityMapPicture, RoadsAreLightOnDarkGroundAndTheSeaIsBlue) {
  CityLayout c = buildCityLayout();
  MapPalette pal;
  engine::Texture t = drawCityMap(c, pal);
  ASSERT_EQ(t.width(), 1024);
  ASSERT_EQ(t.height(), 1024);
  // Every lane waypoint lands on a road pixel through the minimap's mapping
  // (the same truncation the route painter uses).
  int onRoad = 0, lanes = 0;
  for (const auto& w : c.waypoints) {
    if (w.lane < 0) continue;
    ++lanes;
    Vec2 m = MapFrame::toMap(w.pos);
    if (luma(t.pixel(int(m.x), int(m.y))) > luma(pal.ground) + 60.f) ++onRoad;
  }
  EXPECT_GT(onRoad, lanes * 98 / 100);
  // Off the coast it is sea; inland away from roads it is ground, park or building.
  Vec2 sea = MapFrame::toMap({2200.f, 0.f, 0.f});
  EXPECT_EQ(t.pixel(int(sea.x), int(sea.y)), pal.sea);
  const Park& park = c.parks.front();
  Vec2 pc = MapFrame::toMap({park.area.centre().x, 0.f, park.area.centre().y});
  EXPECT_EQ(t.pixel(int(pc.x), int(pc.y)), pal.park);
  // Orientation: pixel rows grow with world z; North St. (z = 2000) has no mirror road.
  Vec2 north = MapFrame::toMap({-1000.f, 0.f, 2000.f});
  EXPECT_GT(luma(t.pixel(int(north.x), int(north.y))), luma(pal.ground) + 60.f);
  EXPECT_LT(luma(t.pixel(int(north.x), 1024 - int(north.y))), luma(pal.ground) + 60.f);
}

TEST(CityMapPicture, StopIconsAreOpaqueAndDifferInShapeNotOnlyColour) {
  engine::Texture pending = drawStopIcon(), done = drawStopDoneIcon();
  ASSERT_EQ(pending.width(), 16);
  ASSERT_EQ(pending.height(), 16);
  ASSERT_EQ(done.width(), 16);
  ASSERT_EQ(done.height(), 16);
  // Light/dark masks, each against its own mean: shapes, not hues.
  auto mask = [](const engine::Texture& t) {
    float mean = 0.f;
    for (const auto& p : t.data()) mean += luma(p);
    mean /= float(t.data().size());
    std::vector<bool> m;
    for (const auto& p : t.data()) m.push_back(luma(p) > mean);
    return m;
  };
  auto a = mask(pending), b = mask(done);
  int differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  EXPECT_GT(differ, 40);
  for (const auto* t : {&pending, &done})
    for (const auto& p : t->data()) ASSERT_EQ(p.a, 255);
}
