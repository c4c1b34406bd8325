/*
 * Paints the city layout into a square texture and draws two small stop icons. World positions
 * pass through MapFrame, so the picture agrees with whatever else uses that mapping. Later paint
 * covers earlier paint, which makes the drawing order the layer order: coast, parks, garage,
 * buildings, streets, then the larger roads. Roads are blended at their edges, while areas and
 * icons have hard pixels.
 */
#include "content/map_picture.hpp"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

using engine::Rgba8;
constexpr int N = MapFrame::kPixels;

Rgba8 mix(Rgba8 a, Rgba8 b, float t) {
  auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// Paints a rectangle given in world units.
void fillWorldRect(engine::Texture& t, Vec2 lo, Vec2 hi, Rgba8 col) {
  // `lo` must hold the smaller coordinates, or the loops run zero times. Clamping to the texture
  // lets a rectangle hang over the map's edge.
  Vec2 a = MapFrame::toMap({lo.x, 0, lo.y}), b = MapFrame::toMap({hi.x, 0, hi.y});
  for (int y = std::max(0, int(a.y)); y <= std::min(N - 1, int(b.y)); ++y)
    for (int x = std::max(0, int(a.x)); x <= std::min(N - 1, int(b.x)); ++x) t.setPixel(x, y, col);
}

// An anti-aliased thick segment in pixel space.
void stroke(engine::Texture& t, Vec2 a, Vec2 b, float halfWidth, Rgba8 col) {
  // The box is widened by the half width and one more pixel, so the soft rim isn't cut off.
  Vec2 lo = glm::min(a, b) - halfWidth - 1.f, hi = glm::max(a, b) + halfWidth + 1.f;
  Vec2 d = b - a;
  float len2 = glm::dot(d, d);
  for (int y = std::max(0, int(lo.y)); y <= std::min(N - 1, int(hi.y)); ++y)
    for (int x = std::max(0, int(lo.x)); x <= std::min(N - 1, int(hi.x)); ++x) {
      Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
      // Clamping the projection to the segment gives round ends, which also close the joints
      // between successive pieces of a road. A segment of zero length becomes a dot instead of
      // dividing by zero.
      float s = len2 > 0 ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
      // With a half width of 2.2, cover is full up to 1.7 pixels from the centre line and falls to
      // 0 at 2.7.
      float cover = std::clamp(halfWidth + 0.5f - glm::length(a + d * s - p), 0.f, 1.f);
      if (cover > 0.f) t.setPixel(x, y, mix(t.pixel(x, y), col, cover));
    }
}

}  // namespace

engine::Texture drawCityMap(const CityLayout& c, const MapPalette& pal) {
  engine::Texture t(N, N, pal.ground);
  t.setName("CityMap");
  t.filterLinear = true;
  // Sea, shore and quay, column by column along the coast.
  for (int y = 0; y < N; ++y) {
    // The coast's x depends on z, so it is looked up again for each row, at the row's centre.
    float z = MapFrame::toWorld(0, float(y) + 0.5f).y;
    float coastPx = MapFrame::toMap({c.coast.x(z), 0, z}).x;
    float quayPx = MapFrame::toMap({c.coast.x(z) - 14.f, 0, z}).x;
    for (int x = 0; x < N; ++x) {
      float px = float(x) + 0.5f;
      // The tests run from the sea inland. If coastPx is 800, pixel 799 is quay, 800 and 801 are
      // shore and 802 is sea; pixels short of the quay keep the ground colour.
      if (px >= coastPx + 2.f) t.setPixel(x, y, pal.sea);
      else if (px >= coastPx) t.setPixel(x, y, pal.shore);
      else if (px >= quayPx) t.setPixel(x, y, pal.quay);
    }
  }
  for (const auto& p : c.parks) fillWorldRect(t, p.area.min, p.area.max, pal.park);
  fillWorldRect(t, c.garage.area.min, c.garage.area.max, pal.garage);
  for (const auto& b : c.buildings) fillWorldRect(t, b.centre - b.half, b.centre + b.half, pal.building);
  // Streets first, so avenues and the ring run over them at crossings.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& e : c.edges) {
      const Road& r = c.roads[e.road];
      bool major = r.kind != RoadKind::Street;
      if (major != (pass == 1)) continue;
      float hw = major ? 2.2f : 1.4f;
      // Written as i + 1 < size so that an empty line draws nothing; size() - 1 would wrap round.
      for (size_t i = 0; i + 1 < e.line.size(); ++i)
        stroke(t, MapFrame::toMap({e.line[i].x, 0, e.line[i].y}), MapFrame::toMap({e.line[i + 1].x, 0, e.line[i + 1].y}),
               hw, major ? pal.avenue : pal.street);
    }
  return t;
}

engine::Texture drawStopIcon() {
  engine::Texture t(16, 16, Rgba8{255, 255, 255, 255});
  t.setName("StopIcon");
  t.filterLinear = false;
  const Rgba8 dark{30, 34, 40, 255}, ring{240, 160, 20, 255};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float d = glm::length(Vec2(float(x) + 0.5f - 8.f, float(y) + 0.5f - 8.f));
      // The border is tested first, so it wins over the disc tests. Pixels between dot and ring,
      // and outside the ring, stay white.
      if (x == 0 || y == 0 || x == 15 || y == 15) t.setPixel(x, y, dark);
      else if (d <= 2.2f) t.setPixel(x, y, dark);
      else if (d >= 3.8f && d <= 6.4f) t.setPixel(x, y, ring);
    }
  return t;
}

engine::Texture drawStopDoneIcon() {
  const Rgba8 green{40, 150, 70, 255}, white{255, 255, 255, 255}, dark{20, 60, 30, 255};
  engine::Texture t(16, 16, green);
  t.setName("StopDoneIcon");
  t.filterLinear = false;
  for (int i = 0; i < 16; ++i) {
    t.setPixel(i, 0, dark), t.setPixel(i, 15, dark), t.setPixel(0, i, dark), t.setPixel(15, i, dark);
  }
  // A tick: short stroke down to (6, 4), long stroke up to (12, 11); y grows upwards.
  auto line = [&](Vec2 a, Vec2 b) {
    for (int y = 1; y < 15; ++y)
      for (int x = 1; x < 15; ++x) {
        Vec2 p{float(x) + 0.5f, float(y) + 0.5f}, d = b - a;
        // Safe from division by zero as long as the two ends differ, as they do in both calls
        // below.
        float s = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.f, 1.f);
        if (glm::length(a + d * s - p) <= 1.25f) t.setPixel(x, y, white);
      }
  };
  line({3.5f, 8.f}, {6.5f, 4.5f});
  line({6.5f, 4.5f}, {12.5f, 11.5f});
  return t;
}

}  // namespace content
