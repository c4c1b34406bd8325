#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"

using engine::Rgba8;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr Rgba8 kMagenta{255, 0, 255, 255};
constexpr Rgba8 kPending{0, 0, 255, 255};
constexpr Rgba8 kServed{0, 200, 0, 255};

// A map picture whose every pixel differs from its neighbours, so a pixel left
// over from an earlier pass shows.
std::shared_ptr<engine::Texture> mapPicture() {
  auto t = std::make_shared<engine::Texture>(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      t->setPixel(x, y, Rgba8{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), 255});
  return t;
}

struct MinimapFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  DrawMiniMapTexture* painter = nullptr;
  engine::LineRenderer* line = nullptr;

  void SetUp() override {
    engine::Engine::get().reset();
    PathFinder::resetRouteState();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("maps"));
    scene = engine::Engine::get().activeScene();
    auto& lineObj = scene->createObject("RouteLine");
    lineObj.setTag("LineRenderer");
    line = &lineObj.addComponent<engine::LineRenderer>();
    line->width = 3.f;
    auto& o = scene->createObject("MiniMap");
    painter = &o.addComponent<DrawMiniMapTexture>();
    painter->sourceImage = mapPicture();
    painter->stopIcon = std::make_shared<engine::Texture>(16, 16, kPending);
    painter->stopDoneIcon = std::make_shared<engine::Texture>(16, 16, kServed);
    painter->lineRenderer = line;
  }
  void TearDown() override {
    PathFinder::resetRouteState();
    engine::Engine::get().reset();
  }
  void frame() { engine::Engine::get().frame(1.0 / 60.0); }

  // A waypoint at world (x, z); with a stop object `stopOffset` away when asked.
  Waypoint& waypoint(float x, float z, BusStop** stop = nullptr, Vec3 stopOffset = {0.f, 0.f, 20.f}) {
    auto& o = scene->createObject(Waypoint::nameForId(static_cast<int>(scene->objects().size())));
    o.transform().setPosition({x, 1.f, z});
    auto& w = o.addComponent<Waypoint>();
    if (stop) {
      auto& s = scene->createObject("Stop");
      s.transform().setPosition(Vec3(x, 0.f, z) + stopOffset);
      *stop = &s.addComponent<BusStop>();
      w.busStop = &s;
    }
    return w;
  }
  Vec2 map(const Vec3& p) const { return painter->ConvertToMinimap(p); }
  Rgba8 at(const Vec2& m) const { return painter->texture->pixel(int(m.x), int(m.y)); }
  // Whole icon block centred on the map position of `p`.
  bool iconAt(const Vec3& p, Rgba8 c) const {
    const Vec2 m = map(p);
    for (int j = -8; j < 8; ++j)
      for (int i = -8; i < 8; ++i)
        if (painter->texture->pixel(int(m.x) + i, int(m.y) + j) != c) return false;
    return true;
  }
};

}  // namespace

TEST_F(MinimapFixture, PassPaintsSegmentsLineVerticesAndIconsByFlags) {
  BusStop *first, *passed, *served, *last;
  Waypoint& a = waypoint(-400.f, -400.f, &first);
  Waypoint& b = waypoint(-200.f, -400.f, &passed);  // on the route but not in the mission
  Waypoint& c = waypoint(-200.f, 0.f, &served);
  Waypoint& d = waypoint(200.f, 0.f);
  Waypoint& e = waypoint(200.f, 400.f, &last, {0.f, 0.f, 200.f});
  first->stopHere = true;
  served->stopDone = true;
  last->stopHere = true;
  PathFinder::arrayOfPath = {&a, &b, &c, &d, &e};
  PathFinder::lastWaypoint = &e;
  frame();  // starts the painter
  DrawMiniMapTexture::UpdateMinimap();

  // Four segments, each magenta half way along.
  const Waypoint* route[] = {&a, &b, &c, &d, &e};
  for (int i = 0; i < 4; ++i) {
    const Vec3 mid = (route[i]->transform().position() + route[i + 1]->transform().position()) * 0.5f;
    EXPECT_EQ(at(map(mid)), kMagenta) << "segment " << i;
  }
  // The 3D line: one vertex per segment, at the segment's end, raised.
  ASSERT_EQ(line->positionCount(), 4);
  EXPECT_EQ(line->position(0), Vec3(-200.f, 1.5f, -400.f));
  EXPECT_EQ(line->position(3), Vec3(200.f, 1.5f, 400.f));

  // Icons sit on the stop objects, by their flags; a stop outside the mission gets none.
  EXPECT_TRUE(iconAt(first->transform().position(), kPending));
  EXPECT_TRUE(iconAt(served->transform().position(), kServed));
  EXPECT_TRUE(iconAt(last->transform().position(), kPending));
  EXPECT_NE(at(map(passed->transform().position())), kPending);
  EXPECT_NE(at(map(passed->transform().position())), kServed);
  // The end stop is joined to the route's last point.
  const Vec3 joint = (e.transform().position() + last->transform().position()) * 0.5f;
  EXPECT_EQ(at(map(joint)), kMagenta);
  EXPECT_TRUE(painter->listStop.empty());
  EXPECT_TRUE(painter->listDone.empty());
  EXPECT_GT(painter->texture->version(), 0u);
}

TEST_F(MinimapFixture, RepaintStartsFromTheCleanMapAndFollowsTheFlags) {
  BusStop *s1, *s2;
  Waypoint& a = waypoint(0.f, 0.f, &s1);
  Waypoint& b = waypoint(300.f, 0.f, &s2);
  s1->stopHere = true;
  s2->stopHere = true;
  PathFinder::arrayOfPath = {&a, &b};
  PathFinder::lastWaypoint = &b;
  frame();
  painter->DrawWaypoints();
  const std::vector<Rgba8> once = painter->texture->data();
  painter->DrawWaypoints();
  EXPECT_EQ(painter->texture->data(), once);

  // The first stop is served: its icon changes, and a shorter route leaves no trace.
  s1->stopHere = false;
  s1->stopDone = true;
  PathFinder::arrayOfPath = {&b};
  painter->DrawWaypoints();
  EXPECT_FALSE(iconAt(s1->transform().position(), kServed));  // no longer on the route
  EXPECT_EQ(at(map({150.f, 0.f, 0.f})), painter->sourceImage->pixel(int(map({150.f, 0.f, 0.f}).x),
                                                                  int(map({150.f, 0.f, 0.f}).y)));
  EXPECT_TRUE(iconAt(s2->transform().position(), kPending));
  PathFinder::arrayOfPath = {&a, &b};
  painter->DrawWaypoints();
  EXPECT_TRUE(iconAt(s1->transform().position(), kServed));
}

TEST_F(MinimapFixture, RequestBeforeStartPaintsOnceAtStart) {
  BusStop* s;
  Waypoint& a = waypoint(0.f, 0.f, &s);
  Waypoint& b = waypoint(0.f, 300.f);
  s->stopHere = true;
  PathFinder::arrayOfPath = {&a, &b};
  DrawMiniMapTexture::UpdateMinimap();
  EXPECT_TRUE(painter->drawOnStart);
  frame();
  EXPECT_FALSE(painter->drawOnStart);
  EXPECT_TRUE(iconAt(s->transform().position(), kPending));
}

TEST_F(MinimapFixture, ShortRoutesPaintTheEndStopWithoutAStaleConnector) {
  BusStop* s;
  Waypoint& only = waypoint(100.f, 100.f, &s, {0.f, 0.f, 100.f});
  s->stopDone = true;
  PathFinder::lastWaypoint = &only;
  frame();
  painter->DrawWaypoints();  // no route at all: the icon, nothing else
  EXPECT_TRUE(iconAt(s->transform().position(), kServed));
  EXPECT_EQ(line->positionCount(), 0);
  const Vec3 between = only.transform().position() + Vec3(0.f, 0.f, 50.f);
  EXPECT_NE(at(map(between)), kMagenta);

  PathFinder::arrayOfPath = {&only};  // a one-waypoint route: joined to that waypoint
  painter->DrawWaypoints();
  EXPECT_EQ(at(map(between)), kMagenta);
  EXPECT_TRUE(iconAt(s->transform().position(), kServed));
}

TEST_F(MinimapFixture, DestroyedRouteLineIsMadeAgainForTheNextMission) {
  Waypoint& a = waypoint(0.f, 0.f);
  Waypoint& b = waypoint(100.f, 0.f);
  Waypoint& c = waypoint(200.f, 0.f);
  PathFinder::arrayOfPath = {&a, &b, &c};
  frame();
  scene->destroy(line->object());  // the return to the garage removes what is tagged "LineRenderer"
  frame();
  ASSERT_FALSE(painter->lineRenderer);
  painter->DrawWaypoints();
  engine::LineRenderer* again = painter->lineRenderer.get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->object().tag(), "LineRenderer");
  EXPECT_EQ(again->width, 3.f);
  EXPECT_EQ(again->positionCount(), 2);
  EXPECT_EQ(again->position(1), Vec3(200.f, 1.5f, 0.f));
}

// A pass puts back only what the last one drew; the picture must come out as a
// pass from the clean map would, whatever was drawn before and whoever drew it.
TEST_F(MinimapFixture, RepaintAfterOtherRoutesAndOtherPaintersMatchesAPaintFromTheCleanMap) {
  BusStop *s1, *s2, *s3;
  Waypoint& a = waypoint(-1500.f, -1500.f, &s1);
  Waypoint& b = waypoint(1500.f, -1500.f, &s2);
  Waypoint& c = waypoint(1500.f, 1500.f);
  Waypoint& d = waypoint(-1500.f, 1200.f, &s3);
  s1->stopHere = true;
  s2->stopDone = true;
  s3->stopHere = true;
  PathFinder::arrayOfPath = {&a, &b, &c, &d};
  PathFinder::lastWaypoint = &d;
  frame();
  painter->DrawWaypoints();
  painter->DrawLine(10, 10, 900, 40, engine::Color(1.f, 1.f, 0.f, 1.f));  // drawn between passes
  painter->DrawStation(500, 500);

  PathFinder::arrayOfPath = {&c, &d};
  painter->DrawWaypoints();
  const std::vector<Rgba8> partial = painter->texture->data();
  // Someone else's upload: the painter can no longer trust its record and starts clean.
  painter->texture->setPixel(700, 700, kPending);
  painter->texture->apply();
  painter->DrawWaypoints();
  EXPECT_EQ(painter->texture->data(), partial);
  EXPECT_EQ(painter->texture->pixel(700, 700), painter->sourceImage->pixel(700, 700));
}
