/*
 * Maps widget boxes and fans from canvas units to screen pixels, queues them as quads, and runs
 * the tint fades. crossFadeColor() or crossFadeAlpha() sets up a fade, and repeated advanceTween()
 * calls move it on. Both share one tween, so a new fade replaces a running one and starts from the
 * current tint.
 */
#include "engine/widgets/graphic.hpp"

#include <algorithm>

#include "engine/scene_object.hpp"

namespace engine {

void DrawContext::quad(const glm::mat3& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, const Color& c,
                       const std::shared_ptr<Texture>& tex) {
  auto at = [&](float x, float y) { return toScreen(Vec2(m * glm::vec3(x, y, 1.f))); };
  // Corners start at the top left of the y-up box and go by way of the top right; uvs must keep
  // the same order.
  const Vec2 corners[4] = {at(lo.x, hi.y), at(hi.x, hi.y), at(hi.x, lo.y), at(lo.x, lo.y)};
  const Vec2 uvs[4] = {{uvLo.x, uvHi.y}, uvHi, {uvHi.x, uvLo.y}, uvLo};
  list.addQuad(corners, uvs, Rgba8::fromColor(glm::clamp(c, Color(0.f), Color(1.f))), tex, clip);
}

void DrawContext::fan(const glm::mat3& m, const std::vector<Vec2>& pts, const std::vector<Vec2>& uvs, const Color& c,
                      const std::shared_ptr<Texture>& tex) {
  if (pts.size() < 3 || uvs.size() != pts.size()) return;
  auto at = [&](const Vec2& p) { return toScreen(Vec2(m * glm::vec3(p, 1.f))); };
  const Rgba8 rgba = Rgba8::fromColor(glm::clamp(c, Color(0.f), Color(1.f)));
  // A list quad is drawn as the fan (0, 1, 2), (0, 2, 3): two triangles of ours per quad,
  // the last one repeated when the count is odd (a triangle of no area).
  for (size_t i = 1; i + 1 < pts.size(); i += 2) {
    // Five points give the quads (0, 1, 2, 3) and (0, 3, 4, 4).
    const size_t j = std::min(i + 2, pts.size() - 1);
    const Vec2 corners[4] = {at(pts[0]), at(pts[i]), at(pts[i + 1]), at(pts[j])};
    const Vec2 quadUvs[4] = {uvs[0], uvs[i], uvs[i + 1], uvs[j]};
    list.addQuad(corners, quadUvs, rgba, tex, clip);
  }
}

Color ColorTween::step(const Color& current, float gameDt, float realDt) {
  if (!active) return current;
  elapsed += realTime ? realDt : gameDt;
  // A 2 second fade is at 0.25 after half a second; a zero duration finishes at once without
  // dividing.
  const float t = duration <= 0.f ? 1.f : std::clamp(elapsed / duration, 0.f, 1.f);
  Color v = glm::mix(from, to, t);
  Color out = current;
  // Channels left out of the fade keep their current value.
  if (rgb) out = Color(v.r, v.g, v.b, out.a);
  if (alpha) out.a = v.a;
  if (t >= 1.f) active = false;
  return out;
}

void Graphic::crossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  tween_ = {tint_, target, duration, 0.f, ignoreTimeScale, true, useAlpha, true};
  // Applied now, so the tint does not wait for the next advanceTween().
  if (duration <= 0.f) tint_ = tween_.step(tint_, 0.f, 0.f);
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  tween_ = {tint_, Color(tint_.r, tint_.g, tint_.b, alpha), duration, 0.f, ignoreTimeScale, false, true, true};
  if (duration <= 0.f) tint_ = tween_.step(tint_, 0.f, 0.f);
}

void Graphic::advanceTween(float gameDt, float realDt) { tint_ = tween_.step(tint_, gameDt, realDt); }

LayoutRect* Graphic::rect() const { return object().component<LayoutRect>(); }

}  // namespace engine
