#include "content/hud_instruments.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "bus/gauges.hpp"
#include "content/hud_kit.hpp"
#include "engine/render/texture.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "maps/vantu_minimap.hpp"
#include "maps/vantu_pause.hpp"

namespace content {
namespace {

using engine::Alignment;
using engine::Rgba8;
using engine::SceneObject;
using engine::Vec2;

// The dials sweep 270°, from the lower left (zero) clockwise to the lower right.
constexpr float kSweep = 270.f;
constexpr float kZeroAngle = 135.f;  // needle angle at zero, counter-clockwise from straight up
constexpr float kDial = 150.f;       // dial size on the HUD

// Speedometer scale: 0 … 100 km/h, a number every 20.
constexpr float kMaxSpeed = 100.f;
constexpr int kSpeedLabels = 5;
// Tachometer scale: the shown value (twice the engine speed) 0 … 8000, a number every 1000.
constexpr float kMaxShown = 8000.f;
constexpr int kRpmLabels = 8;
// The needle turns 330 / maxDisplayedRMP degrees per shown unit, so this puts 8000 at full sweep.
constexpr float kMaxDisplayedRMP = kMaxShown * 330.f / kSweep;

float smoothCover(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
  return glm::length(p - (a + ab * t));
}

// Direction on the dial of a share f (0 … 1) of the sweep, y up.
Vec2 dialDirection(float f) {
  const float a = glm::radians(kZeroAngle - kSweep * f);
  return {-std::sin(a), std::cos(a)};
}

void blend(engine::Texture& t, int x, int y, Rgba8 c, float cover) {
  if (cover <= 0.f) return;
  const engine::Color under = t.pixel(x, y).toColor();
  const engine::Color over = c.toColor();
  const float a = over.a * cover;
  const float outA = a + under.a * (1.f - a);
  engine::Color out{0.f, 0.f, 0.f, outA};
  if (outA > 0.f)
    for (int i = 0; i < 3; ++i) out[i] = (over[i] * a + under[i] * under.a * (1.f - a)) / outA;
  t.setPixel(x, y, out);
}

// A dark dial with a rim, minor and major ticks and, from `redFrom` (share of the
// sweep) on, a red band.
std::shared_ptr<engine::Texture> dialPicture(const char* name, int majors, int minorsPerMajor, float redFrom) {
  constexpr int kSize = 256;
  auto t = std::make_shared<engine::Texture>(kSize, kSize, Rgba8{0, 0, 0, 0});
  t->setName(name);
  const Vec2 c(kSize * 0.5f);
  const float r = kSize * 0.5f;
  const int ticks = majors * minorsPerMajor;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
      const float d = glm::length(p - c);
      blend(*t, x, y, {16, 18, 22, 225}, smoothCover(d - (r - 1.f)));
      blend(*t, x, y, {190, 196, 204, 255}, smoothCover(std::fabs(d - (r - 5.f)) - 2.5f));
      // Share of the sweep at this pixel, for the red band.
      const Vec2 v = p - c;
      float a = glm::degrees(std::atan2(-v.x, v.y));  // counter-clockwise from up
      float f = (kZeroAngle - a) / kSweep;
      if (f < 0.f) f += 360.f / kSweep;
      if (f >= redFrom && f <= 1.f)
        blend(*t, x, y, {220, 40, 30, 255}, smoothCover(std::fabs(d - (r - 17.f)) - 4.f));
    }
  for (int i = 0; i <= ticks; ++i) {
    const bool major = i % minorsPerMajor == 0;
    const Vec2 dir = dialDirection(float(i) / float(ticks));
    const Vec2 a = c + dir * (r - (major ? 32.f : 24.f)), b = c + dir * (r - 12.f);
    const float half = major ? 3.f : 1.5f;
    const int x0 = int(std::min(a.x, b.x) - 4), x1 = int(std::max(a.x, b.x) + 4);
    const int y0 = int(std::min(a.y, b.y) - 4), y1 = int(std::max(a.y, b.y) + 4);
    for (int y = std::max(y0, 0); y <= std::min(y1, kSize - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, kSize - 1); ++x)
        blend(*t, x, y, {245, 245, 245, 255},
              smoothCover(segmentDistance({float(x) + 0.5f, float(y) + 0.5f}, a, b) - half));
  }
  t->apply();
  return t;
}

// A needle pointing straight up from its pivot at the bottom centre, tapering.
std::shared_ptr<engine::Texture> needlePicture() {
  constexpr int kW = 16, kH = 128;
  auto t = std::make_shared<engine::Texture>(kW, kH, Rgba8{255, 255, 255, 0});
  t->setName("GaugeNeedle");
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fy = (float(y) + 0.5f) / float(kH);
      const float half = 1.2f + 5.f * (1.f - fy);
      const float cover = smoothCover(std::fabs(float(x) + 0.5f - kW * 0.5f) - half);
      t->setPixel(x, y, Rgba8{255, 255, 255, uint8_t(cover * 255.f)});
    }
  t->apply();
  return t;
}

// The bus marker: an arrow pointing along +x (to the right) at zero rotation.
std::shared_ptr<engine::Texture> arrowPicture() {
  constexpr int kSize = 64;
  auto t = std::make_shared<engine::Texture>(kSize, kSize, Rgba8{255, 255, 255, 0});
  t->setName("MapBusArrow");
  const Vec2 tip{60.f, 32.f}, back1{8.f, 8.f}, back2{8.f, 56.f}, notch{20.f, 32.f};
  auto sideOf = [](Vec2 p, Vec2 a, Vec2 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  auto inside = [&](Vec2 p) {
    // Two triangles: tip-back1-notch and tip-notch-back2.
    auto tri = [&](Vec2 a, Vec2 b, Vec2 c) {
      const float s1 = sideOf(p, a, b), s2 = sideOf(p, b, c), s3 = sideOf(p, c, a);
      return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    };
    return tri(tip, back1, notch) || tri(tip, notch, back2);
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // 4 × 4 samples per pixel for smooth edges; white outline, blue fill.
      int in = 0, edge = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const Vec2 p{float(x) + (float(sx) + 0.5f) / 4.f, float(y) + (float(sy) + 0.5f) / 4.f};
          if (inside(p)) ++in;
          else if (inside(p + Vec2(3.f, 0.f)) || inside(p - Vec2(3.f, 0.f)) || inside(p + Vec2(0.f, 3.f)) ||
                   inside(p - Vec2(0.f, 3.f)))
            ++edge;
        }
      const float fill = float(in) / 16.f, ring = float(edge) / 16.f;
      const engine::Color col = glm::mix(engine::Color(1.f, 1.f, 1.f, 1.f), engine::Color(0.1f, 0.45f, 1.f, 1.f),
                                         fill > 0.f ? 1.f : 0.f);
      t->setPixel(x, y, engine::Color{col.r, col.g, col.b, std::min(1.f, fill + ring)});
    }
  t->apply();
  return t;
}

struct Pictures {
  std::shared_ptr<engine::Texture> speedDial, rpmDial, needle, arrow;
  std::shared_ptr<engine::Sprite> speedDialSprite, rpmDialSprite, needleSprite, arrowSprite;
};

const Pictures& pictures() {
  static const Pictures p = [] {
    Pictures q;
    q.speedDial = dialPicture("SpeedometerDial", kSpeedLabels, 4, 2.f);
    q.rpmDial = dialPicture("TachometerDial", kRpmLabels, 2, 6000.f / kMaxShown);
    q.needle = needlePicture();
    q.arrow = arrowPicture();
    q.speedDialSprite = engine::Sprite::whole(q.speedDial, "SpeedometerDial");
    q.rpmDialSprite = engine::Sprite::whole(q.rpmDial, "TachometerDial");
    q.needleSprite = engine::Sprite::whole(q.needle, "GaugeNeedle");
    q.arrowSprite = engine::Sprite::whole(q.arrow, "MapBusArrow");
    return q;
  }();
  return p;
}

struct Dial {
  engine::Text* value = nullptr;
  engine::Image* needle = nullptr;
};

// A dial with its numbers round the scale, a needle and a readout.
Dial dial(engine::Scene& s, SceneObject& hud, const char* name, const std::shared_ptr<engine::Sprite>& picture,
          float x, int labels, float labelStep, const char* unit, const char* scale = nullptr) {
  auto& r = uiRect(s, hud, name, at({0.5f, 0.f}), {x, 92.f}, {kDial, kDial});
  uiImage(r.object(), engine::Color(1.f), picture).hitTest = false;
  const float labelRadius = kDial * 0.5f * 0.56f;
  for (int i = 0; i <= labels; ++i) {
    const Vec2 at = dialDirection(float(i) / float(labels)) * labelRadius;
    const int n = int(std::lround(float(i) * labelStep));
    uiText(s, r.object(), "Mark" + std::to_string(n), std::to_string(n), 14.f, Alignment::MiddleCenter, kInkLight,
           kCentre, at, {34.f, 16.f});
  }
  Dial d;
  // The readout sits low between the zero and full-scale numbers.
  d.value = &uiText(s, r.object(), "Value", "0", 18.f, Alignment::MiddleCenter, kInkLight, kCentre, {0.f, -37.f},
                    {60.f, 22.f});
  uiText(s, r.object(), "Unit", unit, 14.f, Alignment::MiddleCenter, {0.8f, 0.82f, 0.86f, 1.f}, kCentre,
         {0.f, -56.f}, {90.f, 16.f});
  // What the numbers round the scale count in, when not the readout's unit.
  if (scale)
    uiText(s, r.object(), "Scale", scale, 14.f, Alignment::MiddleCenter, {0.8f, 0.82f, 0.86f, 1.f}, kCentre,
           {0.f, 19.f}, {70.f, 16.f});
  auto& n = uiRect(s, r.object(), "Needle", Anchor{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.04f}}, {0.f, 0.f},
                   {9.f, kDial * 0.43f});
  d.needle = &uiImage(n.object(), {1.f, 0.36f, 0.12f, 1.f}, pictures().needleSprite);
  d.needle->hitTest = false;
  auto& hub = uiRect(s, r.object(), "Hub", kCentre, {0.f, 0.f}, {14.f, 14.f});
  uiImage(hub.object(), {0.75f, 0.77f, 0.8f, 1.f}, uiTextures().discSprite).hitTest = false;
  return d;
}

}  // namespace

std::vector<std::shared_ptr<engine::Texture>> instrumentTextures() {
  const Pictures& p = pictures();
  return {p.speedDial, p.rpmDial, p.needle, p.arrow};
}

void buildGauges(engine::Scene& s, SceneObject& hud) {
  // Close enough to the middle to clear the wheel and the pedals on a 4:3 screen.
  const Dial speed = dial(s, hud, "Speedometer", pictures().speedDialSprite, -190.f, kSpeedLabels,
                          kMaxSpeed / float(kSpeedLabels), "km/h");
  auto& sc = speed.value->object().transform().parent()->object().addComponent<SpeedometerController>();
  sc.maxDisplayedSpeed = kMaxSpeed;
  sc.textSpeed = speed.value;
  sc.imageNeedle = speed.needle;
  sc.needleOffset = kZeroAngle;
  sc.show(0.f);

  const Dial rpm = dial(s, hud, "Tachometer", pictures().rpmDialSprite, 190.f, kRpmLabels, 1.f, "rpm",
                        "\u00D71000");
  auto& tc = rpm.value->object().transform().parent()->object().addComponent<TachometerController>();
  tc.maxDisplayedRMP = kMaxDisplayedRMP;
  tc.textRMP = rpm.value;
  tc.imageNeedle = rpm.needle;
  // The formula's resting lift of 1000 / maxDisplayedRMP is taken off, so zero sits on the zero mark.
  tc.needleOffset = kZeroAngle - 1000.f / kMaxDisplayedRMP;
  tc.show(0.f);
}

void buildLiveMinimap(engine::Scene& s, SceneObject& hud, engine::RawImage& map) {
  // A tenth of the map's width: about 450 m of city, so the route line, the stop
  // icons and the arrow read on a phone.
  constexpr float kScale = 0.1f;
  auto& arrow = uiRect(s, map.object(), "MiniMapArrow", kCentre, {0.f, 0.f}, {30.f, 30.f});
  uiImage(arrow.object(), engine::Color(1.f), pictures().arrowSprite).hitTest = false;
  SceneObject& m = s.createObject("VantuMinimap", &hud.transform());
  auto& vm = m.addComponent<VantuMinimap>();
  vm.map = &map;
  vm.arrow = &arrow.object();
  vm.terrainSize = {4490.f, 4500.f};
  vm.mapScale = kScale;
  // The route texture has world x at u = x / 4490 + 0.4975 and z at v = z / 4500 + 0.47225;
  // the window starts half its size before the bus.
  vm.sum = {(0.4975f - kScale * 0.5f) * 4490.f, (0.47225f - kScale * 0.5f) * 4500.f};
  map.uvRect = {0.4975f - kScale * 0.5f, 0.47225f - kScale * 0.5f, kScale, kScale};

  // Behind the map, a dimmed copy of the same window fills the frame's border, so
  // the city runs on to the frame's edge.
  if (engine::Transform* frame = map.transform().parent()) {
    auto& back = uiRect(s, frame->object(), "MiniMapBackdrop", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}},
                        {0.f, 0.f}, {0.f, 0.f});
    back.transform().setSiblingIndex(0);
    auto& copy = back.object().addComponent<engine::RawImage>();
    copy.texture = map.texture;
    copy.color = {0.45f, 0.45f, 0.5f, 1.f};
    copy.hitTest = false;
    auto& keep = m.addComponent<MiniMapCopyRect>();
    keep.imageSource = &map;
    keep.imageDestiny = &copy;
  }
}

SceneObject& buildPausePanel(engine::Scene& s, SceneObject& hud, engine::RawImage& minimap) {
  SceneObject& root = s.createObject("PauseCanvas");
  root.addComponent<engine::LayoutRect>();
  root.addComponent<engine::Canvas>().sortOrder = 5;
  auto& panelRect = uiRect(s, root, "PausePanel", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  SceneObject& panel = panelRect.object();
  uiImage(panel, {0.02f, 0.03f, 0.05f, 0.72f});  // takes every touch while paused
  constexpr float kMap = 500.f;
  auto& card = uiRect(s, panel, "Card", kCentre, {0.f, 0.f}, {kMap + 340.f, kMap + 40.f});
  uiImage(card.object(), kCard).hitTest = false;
  auto& mapRect = uiRect(s, card.object(), "PauseMap", at({0.f, 0.5f}), {20.f, 0.f}, {kMap, kMap});
  auto& map = mapRect.object().addComponent<engine::RawImage>();
  map.texture = minimap.texture;
  map.hitTest = false;
  // The marker's origin: world (20, 120) on the route texture, where the pause map's
  // own conversion puts its zero.
  const Vec2 origin{0.4975f + 20.f / 4490.f, 0.47225f + 120.f / 4500.f};
  auto& originRect = uiRect(s, mapRect.object(), "MarkerOrigin", at(origin), {0.f, 0.f}, {0.f, 0.f});
  auto& marker = uiRect(s, originRect.object(), "PauseMapArrow", kCentre, {0.f, 0.f}, {30.f, 30.f});
  uiImage(marker.object(), engine::Color(1.f), pictures().arrowSprite).hitTest = false;

  auto& side = uiRect(s, card.object(), "Side", Anchor{{1.f, 0.f}, {1.f, 1.f}, {1.f, 0.5f}}, {-20.f, 0.f},
                      {280.f, -40.f});
  uiText(s, side.object(), "Title", "Paused", 40.f, Alignment::UpperLeft, kInkDark,
         Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, 0.f}, {0.f, 52.f});
  uiText(s, side.object(), "Hint", "Your route and where the bus stands.", 16.f, Alignment::UpperLeft,
         {0.22f, 0.23f, 0.26f, 1.f}, Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -58.f}, {0.f, 48.f})
      .wrap = true;
  auto& resume = uiButton(s, side.object(), "ButtonResume", "Resume", 24.f, at({0.5f, 0.f}), {0.f, 92.f},
                          {280.f, 68.f}, {0.13f, 0.55f, 0.26f, 1.f}, kInkLight);
  auto& quit = uiButton(s, side.object(), "ButtonQuitToGarage", "Quit to garage", 22.f, at({0.5f, 0.f}),
                        {0.f, 8.f}, {280.f, 68.f}, {0.45f, 0.45f, 0.48f, 1.f}, kInkLight);

  SceneObject& pauseObj = s.createObject("VantuPause", &root.transform());
  auto& pause = pauseObj.addComponent<VantuPause>();
  pause.pauseMapImage = &map;
  pause.miniMapImage = &minimap;
  pause.arrow = &marker.object();
  pause.pausePanel = &panel;
  // The HUD's pause button, left of the minimap.
  auto& button = uiButton(s, hud, "ButtonPause", "", 14.f, at({1.f, 1.f}), {-16.f - 236.f - 12.f, -16.f},
                          {68.f, 68.f}, {0.1f, 0.11f, 0.13f, 0.92f}, kInkLight);
  uiText(s, button.object(), "Icon", "II", 26.f, Alignment::MiddleCenter, kInkLight,
         Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -4.f}, {0.f, 40.f});
  uiText(s, button.object(), "Label", "Pause", 14.f, Alignment::MiddleCenter, kInkLight,
         Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 4.f}, {0.f, 20.f});
  onClick(button, pauseObj, "PauseGame");
  onClick(resume, pauseObj, "ResumeGame");
  onClick(quit, pauseObj, "QuitToMainMenu");
  panel.setActive(false);
  return panel;
}

}  // namespace content
