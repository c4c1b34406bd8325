/*
 * Draws four white UI pictures from signed-distance functions and supplies the helpers that
 * assemble widgets in code. A shape function gives a pixel's distance to the outline, which
 * becomes its alpha; the finished textures and sprites are made once and shared through
 * uiTextures. The widget helpers build on one another: a rectangle object comes first, then an
 * image, text or button is added to that same object. A click is stored as data: a target object,
 * an operation name and an optional argument.
 */
#include "content/hud_kit.hpp"

#include <cmath>

#include "engine/registry.hpp"
#include "engine/render/texture.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"

namespace content {
namespace {

using engine::Rgba8;
using engine::Vec2;

// Coverage of a pixel by a shape given as a signed distance (negative inside), in pixels.
uint8_t cover(float d) { return uint8_t(std::clamp(0.5f - d, 0.f, 1.f) * 255.f); }

std::shared_ptr<engine::Texture> drawn(const char* name, int w, int h, float (*sdf)(Vec2 p, Vec2 size)) {
  // RGB stays white even where alpha is 0, so filtering across an edge brings in no dark fringe.
  auto t = std::make_shared<engine::Texture>(w, h, Rgba8{255, 255, 255, 0});
  t->setName(name);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->setPixel(x, y, Rgba8{255, 255, 255, cover(sdf({float(x) + 0.5f, float(y) + 0.5f}, {float(w), float(h)}))});
  return t;
}

// Outside the box the first term is the distance to the nearest edge or corner; inside it is 0 and
// the second term gives the negative depth. With half {10, 5} the centre yields -5, and a point 3
// right of and 4 above a corner yields 5. Subtracting r from the result rounds the corners by r.
float boxDistance(Vec2 p, Vec2 c, Vec2 half) {
  Vec2 q = glm::abs(p - c) - half;
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f);
}

// The radius is one pixel short of half the width, 63 for the 128 pixel disc, so the soft edge
// fits inside the texture.
float discSdf(Vec2 p, Vec2 s) { return glm::length(p - s * 0.5f) - s.x * 0.5f + 1.f; }
// A frame 6 pixels thick with rounded outer corners.
float frameSdf(Vec2 p, Vec2 s) {
  // The band's outer edge lies 1 pixel inside the texture (8 - 7), its inner edge 13 pixels inside
  // (14 - 1).
  const float outer = boxDistance(p, s * 0.5f, s * 0.5f - Vec2(8.f)) - 7.f;
  const float inner = boxDistance(p, s * 0.5f, s * 0.5f - Vec2(14.f)) - 1.f;
  return std::max(outer, -inner);
}
// A padlock: rounded body and a ring shackle above it.
float lockSdf(Vec2 p, Vec2 s) {
  const float body = boxDistance(p, {s.x * 0.5f, s.y * 0.3f}, {s.x * 0.3f, s.y * 0.2f}) - 3.f;
  const float ring = std::fabs(glm::length(p - Vec2(s.x * 0.5f, s.y * 0.58f)) - s.x * 0.2f) - s.x * 0.055f;
  // Below half height 1e9 loses the min, which leaves the body alone. At 96 pixels the body
  // reaches up to y = 51 and the shackle starts at 48, so they join without a gap.
  const float shackle = p.y > s.y * 0.5f ? ring : 1e9f;
  const float hole = glm::length(p - Vec2(s.x * 0.5f, s.y * 0.3f)) - s.x * 0.06f;
  return std::max(std::min(body, shackle), -hole);
}
// A steering wheel: rim and three spokes round a hub.
float wheelSdf(Vec2 p, Vec2 s) {
  const Vec2 c = s * 0.5f;
  const float r = s.x * 0.5f;
  const Vec2 d = p - c;
  const float rim = std::fabs(glm::length(d) - r * 0.82f) - r * 0.12f;
  const float hub = glm::length(d) - r * 0.2f;
  float spokes = 1e9f;
  for (float a : {0.f, 2.0944f, 4.18879f}) {
    const Vec2 dir{std::sin(a), -std::cos(a)};
    const float along = glm::dot(d, dir);
    // Testing the sign of `along` keeps half of each line; without it three spokes would become
    // six.
    if (along > 0.f) spokes = std::min(spokes, std::fabs(glm::dot(d, Vec2(-dir.y, dir.x))) - r * 0.08f);
  }
  // Ends the spokes at 0.8 r, inside the rim, which spans 0.7 r to 0.94 r.
  spokes = std::max(spokes, glm::length(d) - r * 0.8f);
  return std::min(std::min(rim, hub), spokes);
}

UiTextures make() {
  UiTextures t;
  t.disc = drawn("UiDisc", 128, 128, discSdf);
  t.frame = drawn("UiFrame", 192, 120, frameSdf);
  t.lock = drawn("UiLock", 96, 96, lockSdf);
  t.wheel = drawn("UiSteeringWheel", 256, 256, wheelSdf);
  t.discSprite = engine::Sprite::whole(t.disc, "UiDisc");
  t.frameSprite = engine::Sprite::whole(t.frame, "UiFrame");
  t.lockSprite = engine::Sprite::whole(t.lock, "UiLock");
  t.wheelSprite = engine::Sprite::whole(t.wheel, "UiSteeringWheel");
  return t;
}

}  // namespace

const UiTextures& uiTextures() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const UiTextures t = make();
  return t;
}

engine::LayoutRect& uiRect(engine::Scene& s, engine::SceneObject& parent, const std::string& name, Anchor a,
                           Vec2 pos, Vec2 size) {
  auto& o = s.createObject(name, &parent.transform());
  auto& r = o.addComponent<engine::LayoutRect>();
  r.anchorMin = a.min;
  r.anchorMax = a.max;
  r.pivot = a.pivot;
  r.anchoredPosition = pos;
  r.size = size;
  return r;
}

engine::Image& uiImage(engine::SceneObject& o, const engine::Color& c, std::shared_ptr<engine::Sprite> sprite) {
  auto& i = o.addComponent<engine::Image>();
  i.color = c;
  i.sprite = std::move(sprite);
  return i;
}

engine::Text& uiText(engine::Scene& s, engine::SceneObject& parent, const std::string& name, const std::string& text,
                     float size, engine::Alignment align, const engine::Color& colour, Anchor a, Vec2 pos, Vec2 box,
                     bool shadow) {
  auto& r = uiRect(s, parent, name, a, pos, box);
  auto& t = r.object().addComponent<engine::Text>();
  t.text = text;
  t.fontSize = size;
  t.alignment = align;
  t.color = colour;
  if (shadow) t.shadowColor = kShadow;
  return t;
}

engine::Text& uiLabel(engine::Scene& s, engine::SceneObject& parent, const std::string& name, const std::string& text,
                      float size, engine::Alignment align, const engine::Color& colour, bool shadow) {
  // With the anchors stretched to the parent, the negative size leaves 6 units free at each side
  // and 3 above and below.
  return uiText(s, parent, name, text, size, align, colour, Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f},
                {-12.f, -6.f}, shadow);
}

engine::Button& uiButton(engine::Scene& s, engine::SceneObject& parent, const std::string& name,
                         const std::string& label, float fontSize, Anchor a, Vec2 pos, Vec2 size,
                         const engine::Color& fill, const engine::Color& ink) {
  auto& r = uiRect(s, parent, name, a, pos, size);
  auto& img = uiImage(r.object(), fill);
  auto& b = r.object().addComponent<engine::Button>();
  b.targetGraphic = &img;
  if (!label.empty()) uiLabel(s, r.object(), "Label", label, fontSize, engine::Alignment::MiddleCenter, ink);
  return b;
}

void onClick(engine::Button& b, engine::SceneObject& target, const std::string& op, const std::string& arg) {
  engine::EventCall call;
  call.target = &target;
  call.operation = op;
  // An empty argument is left unset, so an empty string can't be passed on. Calls are appended,
  // and repeated use on one button adds up.
  if (!arg.empty()) call.argument = engine::Value(arg);
  b.onClick.calls.push_back(std::move(call));
}

}  // namespace content
