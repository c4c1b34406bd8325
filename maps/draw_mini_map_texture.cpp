/*
 * Turns the current route into pixels and into the vertices of a 3D line. onStart makes the
 * texture and caches the source pictures as pixel arrays; a request that comes sooner only sets a
 * flag, which onStart then honours. Each pass restores the clean map, walks the route segment by
 * segment, queues stop icons on the way and stamps them after the last line, so no line crosses an
 * icon. Drawing methods must log their rectangle through painted(), because the next pass erases
 * only logged areas as long as the texture's version still matches.
 */
#include "maps/draw_mini_map_texture.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/line_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/image.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"

using engine::Rgba8;
using engine::Vec2;
using engine::Vec3;

engine::Ref<DrawMiniMapTexture> DrawMiniMapTexture::instance;

namespace {

constexpr Rgba8 kMagenta{255, 0, 255, 255};

// The bus stop of a waypoint when it belongs to the mission (to serve or served).
BusStop* missionStop(const Waypoint* w) {
  BusStop* s = w ? w->stop() : nullptr;
  return (s && (s->stopHere || s->stopDone)) ? s : nullptr;
}

// Pixels of a picture as a block of the given size; what the picture lacks reads
// as transparent, so a picture of the wrong size cannot overrun anything.
std::vector<Rgba8> readBlock(const std::shared_ptr<engine::Texture>& t, int w, int h) {
  // A picture that is not set gives an empty vector, which the callers use as their sign to draw
  // nothing.
  if (!t) return {};
  return t->pixels(0, 0, w, h);
}

}  // namespace

void DrawMiniMapTexture::onCreate() { instance = this; }

void DrawMiniMapTexture::onStart() {
  // Must be set before the first paint, since ConvertToMinimap divides by both components.
  terrainSize = Vec2(4490.f, 4500.f);
  texture = std::make_shared<engine::Texture>(kMapSize, kMapSize);
  texture->setName("MiniMap");
  texture->filterLinear = false;
  stopIconPixels = readBlock(stopIcon, kIconSize, kIconSize);
  stopDoneIconPixels = readBlock(stopDoneIcon, kIconSize, kIconSize);
  minimapPixels = readBlock(sourceImage, kMapSize, kMapSize);
  listStop.clear();
  listStop.reserve(10);
  listDone.clear();
  listDone.reserve(10);
  roadBlock.assign(4, kMagenta);
  paintedKnown_ = false;
  painted_.clear();
  // The look is copied while the scene's own line still exists; with no line at start, `known`
  // stays false and routeLine() never makes one.
  if (auto* line = lineRenderer.get()) {
    lineLook_ = {true, line->width, line->color, line->object().name(), line->object().tag(),
                 line->object().layer()};
  }
  if (drawOnStart) {
    // Cleared before the call because DrawWaypoints sets it again when the clean map is not
    // usable.
    drawOnStart = false;
    DrawWaypoints();
  }
}

void DrawMiniMapTexture::UpdateMinimap() {
  if (auto* p = instance.get()) p->DrawWaypoints();
}

// The added fractions place the world origin on the picture: (0, 0, 0) gives 0.4975 × 1024 =
// 509.44 and 0.47225 × 1024 = 483.58. A point at x = 449 is a tenth of the terrain further, at
// 0.5975 × 1024 = 611.84.
Vec2 DrawMiniMapTexture::ConvertToMinimap(const Vec3& point) const {
  return {(point.x / terrainSize.x + 0.4975f) * static_cast<float>(kMapSize),
          (point.z / terrainSize.y + 0.47225f) * static_cast<float>(kMapSize)};
}

void DrawMiniMapTexture::stampRoadBlock(int x, int y) {
  // Logged unclipped, even when the block hangs over the edge; restoreCleanMap does the clipping.
  painted(x, y, 2, 2);
  if (roadBlock.size() < 4) return texture->setPixels(x, y, 2, 2, roadBlock);  // reports the short brush
  // A full-city route stamps tens of thousands of blocks: write them in place.
  Rgba8* px = texture->mutableData().data();
  const int w = texture->width(), h = texture->height();
  for (int j = 0; j < 2; ++j) {
    const int yy = y + j;
    // Rows and columns are clipped one by one, so a block at x = -1 still paints its right column
    // at x = 0. The brush is stored row by row, hence the index j * 2 + i.
    if (yy < 0 || yy >= h) continue;
    for (int i = 0; i < 2; ++i) {
      const int xx = x + i;
      if (xx >= 0 && xx < w) px[static_cast<size_t>(yy) * w + xx] = roadBlock[static_cast<size_t>(j * 2 + i)];
    }
  }
}

// Relies on the check in DrawWaypoints that minimapPixels holds exactly kMapSize × kMapSize
// pixels; both copies below index it without looking again.
void DrawMiniMapTexture::restoreCleanMap() {
  std::vector<Rgba8>& px = texture->mutableData();
  // Anything else may have drawn on the texture since: then the whole picture.
  if (!paintedKnown_ || paintedOn_ != texture.get() || texture->version() != paintedVersion_) {
    std::memcpy(px.data(), minimapPixels.data(), minimapPixels.size() * sizeof(Rgba8));
  } else {
    for (const Painted& r : painted_) {
      // A rectangle with x = -1 and w = 2 becomes columns 0 to 1 (end excluded), so one pixel per
      // row is copied. One wholly outside gives x1 <= x0 and is skipped, since a negative width
      // would turn into a huge byte count.
      const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, kMapSize);
      const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, kMapSize);
      if (x1 <= x0) continue;
      for (int y = y0; y < y1; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * kMapSize + x0], &minimapPixels[static_cast<size_t>(y) * kMapSize + x0],
                    static_cast<size_t>(x1 - x0) * sizeof(Rgba8));
    }
  }
  painted_.clear();
}

void DrawMiniMapTexture::DrawLine(int x0, int y0, int x1, int y1, const engine::Color& col) {
  drawRouteLine(x0, y0, x1, y1, Rgba8::fromColor(col));
}

// An integer error walk along the longer axis. From (0, 0) to (5, 2), DX = 10, DY = 4 and f starts
// at -1; x goes 1, 2, 3, 4 while y goes 0, 1, 1, 2, stepping whenever f has reached 0. The blocks
// therefore land at (0, -1), (1, 0), (2, 0) and (3, 1).
void DrawMiniMapTexture::drawRouteLine(int x0, int y0, int x1, int y1, Rgba8 col) {
  if (!texture) return;
  painted(x0, y0, 1, 1);
  texture->setPixel(x0, y0, col);
  const int dx = x1 - x0, dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int DX = 2 * std::abs(dx), DY = 2 * std::abs(dy);
  // Equal lengths take the y branch, and so does a line of zero length, whose loop ends at once
  // and leaves just the first pixel.
  if (DX > DY) {
    int f = DY - (DX >> 1);
    while (std::abs(x0 - x1) > 1) {
      if (f >= 0) {
        y0 += sy;
        f -= DX;
      }
      x0 += sx;
      stampRoadBlock(x0 - 1, y0 - 1);
      f += DY;
    }
  } else {
    int f = DX - (DY >> 1);
    while (std::abs(y0 - y1) > 1) {
      if (f >= 0) {
        x0 += sx;
        f -= DY;
      }
      y0 += sy;
      stampRoadBlock(x0 - 1, y0 - 1);
      f += DX;
    }
  }
}

void DrawMiniMapTexture::DrawStation(int posX, int posY) {
  if (!texture || stopIconPixels.empty()) return;
  // Centres the icon: with 16 pixels a side, posX = 100 covers columns 92 to 107.
  painted(posX - kIconSize / 2, posY - kIconSize / 2, kIconSize, kIconSize);
  texture->setPixels(posX - kIconSize / 2, posY - kIconSize / 2, kIconSize, kIconSize, stopIconPixels);
}

void DrawMiniMapTexture::DrawStationDone(int posX, int posY) {
  if (!texture || stopDoneIconPixels.empty()) return;
  painted(posX - kIconSize / 2, posY - kIconSize / 2, kIconSize, kIconSize);
  texture->setPixels(posX - kIconSize / 2, posY - kIconSize / 2, kIconSize, kIconSize, stopDoneIconPixels);
}

engine::LineRenderer* DrawMiniMapTexture::routeLine() {
  if (auto* line = lineRenderer.get()) return line;
  // The return to the garage destroys the route line with everything tagged
  // "LineRenderer"; the next mission gets a new one that looks the same.
  if (!lineLook_.known) return nullptr;
  auto& o = scene().createObject(lineLook_.name);
  o.setTag(lineLook_.tag);
  o.setLayer(lineLook_.layer);
  auto& line = o.addComponent<engine::LineRenderer>();
  line.width = lineLook_.width;
  line.color = lineLook_.color;
  // Stored so that later calls reuse this line instead of making another.
  lineRenderer = &line;
  return &line;
}

void DrawMiniMapTexture::DrawLineRenderer(int index, const Waypoint* /*start*/, const Waypoint* endPoint) {
  auto* line = routeLine();
  if (!line || !endPoint) return;
  line->setPosition(index, endPoint->transform().position() + Vec3(0.f, kLineLift, 0.f));
}

void DrawMiniMapTexture::DrawWaypoints() {
  // Before onStart there is no texture, and without a full-size clean map the restore would read
  // past its pixels; in both cases the request is only noted.
  if (!texture || minimapPixels.size() != static_cast<size_t>(kMapSize) * kMapSize) {
    drawOnStart = true;
    return;
  }
  restoreCleanMap();

  const auto& path = PathFinder::arrayOfPath;
  const int n = static_cast<int>(path.size());
  const auto addIcon = [this](const BusStop& stop, const Vec2& q) {
    (stop.stopDone ? listDone : listStop).push_back(q);
  };
  engine::LineRenderer* line = routeLine();
  // One vertex per segment, set at the segment's end, so the route's first waypoint gets none.
  if (line) line->setPositionCount(n - 1);
  // A route of one waypoint has no segment; its end is that waypoint.
  bool haveEnd = false;
  if (n == 1 && path[0]) {
    endInside = ConvertToMinimap(path[0]->transform().position());
    haveEnd = true;
  }
  // Each waypoint's position is read once: the end of one segment starts the next.
  const Waypoint* carried = nullptr;
  Vec3 carriedPos{0.f};
  for (int i = 0; i + 1 < n; ++i) {
    Waypoint* a = path[static_cast<size_t>(i)].get();
    Waypoint* b = path[static_cast<size_t>(i) + 1].get();
    if (!a || !b) continue;
    // The shortcut holds only if the previous segment ended at this very waypoint; after a null
    // entry the position is read afresh.
    const Vec3 posA = (a == carried) ? carriedPos : a->transform().position();
    const Vec3 posB = b->transform().position();
    carried = b;
    carriedPos = posB;
    start = a;
    end = b;
    startInside = ConvertToMinimap(posA);
    endInside = ConvertToMinimap(posB);
    haveEnd = true;
    drawRouteLine(static_cast<int>(startInside.x), static_cast<int>(startInside.y), static_cast<int>(endInside.x),
                  static_cast<int>(endInside.y), kMagenta);
    // The vertex DrawLineRenderer(i, a, b) sets, from the position already read.
    if (line) line->setPosition(i, posB + Vec3(0.f, kLineLift, 0.f));
    // Only the segment's start is looked at, otherwise an inner stop would be queued twice. The
    // route's final stop is handled after the loop.
    if (BusStop* s = missionStop(a)) addIcon(*s, ConvertToMinimap(a->busStop->transform().position()));
  }

  if (Waypoint* e = PathFinder::lastWaypoint.get()) {
    if (BusStop* s = missionStop(e)) {
      const Vec2 q = ConvertToMinimap(e->busStop->transform().position());
      // Without a route there is no last point to connect the stop to.
      if (haveEnd)
        drawRouteLine(static_cast<int>(q.x), static_cast<int>(q.y), static_cast<int>(endInside.x),
                      static_cast<int>(endInside.y), kMagenta);
      addIcon(*s, q);
    }
  }

  // Served stops come second, so their icon is the one drawn last where two icons overlap.
  for (const Vec2& q : listStop) DrawStation(static_cast<int>(q.x), static_cast<int>(q.y));
  for (const Vec2& q : listDone) DrawStationDone(static_cast<int>(q.x), static_cast<int>(q.y));
  listStop.clear();
  listDone.clear();
  texture->apply();
  paintedOn_ = texture.get();
  // Taken after the pass's last change to the texture; a version that differs later tells
  // restoreCleanMap that its log no longer covers everything.
  paintedVersion_ = texture->version();
  paintedKnown_ = true;
  if (auto* img = destinyImage.get()) img->texture = texture;
}
