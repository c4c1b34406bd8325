/*
 * Turns a widget's layout rectangle into canvas geometry. Each build starts from the rectangle's
 * corners in its own space and a matching uv range, then emits one quad or fan through the
 * toCanvas matrix. Filled images cut position and uv by the same share, so a partial fill reveals
 * the picture instead of squeezing it. Both builds draw nothing when there is no LayoutRect.
 */
#include "engine/widgets/image.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// With a null texture the sprite keeps its name but has a zero rect and pivot.
std::shared_ptr<Sprite> Sprite::whole(const std::shared_ptr<Texture>& tex, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = tex;
  if (tex) {
    s->rect = Vec4(0.f, 0.f, float(tex->width()), float(tex->height()));
    s->pivot = Vec2(float(tex->width()), float(tex->height())) * 0.5f;
  }
  return s;
}

// Walks the square's outline from the origin's edge middle. Example: amount 0.5, origin 0,
// clockwise sweeps 180°, giving the centre, (0, -1), (-1, -1), (-1, 1) and (0, 1).
std::vector<Vec2> radialFillFan(float amount, int origin, bool clockwise) {
  const float f = std::clamp(amount, 0.f, 1.f);
  if (!(f > 0.f)) return {};
  // Edge middles, counter-clockwise from the bottom; the corner after each one
  // turning counter-clockwise sits at +45°, turning clockwise at −45°.
  static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};
  // The second modulo keeps negative origins in 0..3: -1 becomes 3.
  const int o = ((origin % 4) + 4) % 4;
  const float dir = clockwise ? -1.f : 1.f;
  const float sweep = 360.f * f;
  auto edgePoint = [](float deg) {
    const float a = glm::radians(deg);
    const Vec2 d(std::cos(a), std::sin(a));
    // Dividing by the larger component pushes the circle point out to the square's edge.
    Vec2 p = d / std::max(std::abs(d.x), std::abs(d.y));
    // Edge middles exactly, not a hair off the axis.
    for (int i = 0; i < 2; ++i)
      if (std::abs(p[i]) < 1e-6f) p[i] = 0.f;
    return p;
  };
  std::vector<Vec2> fan{Vec2(0.f), edgePoint(kStart[o])};
  // Strictly less, so a sweep ending on a corner (45°) adds that point once, as the end point
  // below.
  for (float corner = 45.f; corner < sweep; corner += 90.f) {
    const Vec2 c = edgePoint(kStart[o] + dir * corner);
    fan.push_back(Vec2(c.x < 0.f ? -1.f : 1.f, c.y < 0.f ? -1.f : 1.f));  // exact corners
  }
  // A full turn reuses the start point, so the fan closes without a rounding gap.
  fan.push_back(f >= 1.f ? fan[1] : edgePoint(kStart[o] + dir * sweep));
  return fan;
}

void Image::setNativeSize() {
  if (!sprite) return;
  if (LayoutRect* r = rect()) r->setSize(Vec2(sprite->rect.z, sprite->rect.w));
}

void Image::build(DrawContext& ctx) {
  LayoutRect* r = rect();
  if (!r) return;
  Vec2 lo = r->rectMin(), hi = r->rectMax();
  Vec2 uvLo(0.f), uvHi(1.f);
  std::shared_ptr<Texture> tex;
  // The size test guards the division by ts; otherwise tex stays null and the uvs span 0..1.
  if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
    tex = sprite->texture;
    const Vec2 ts(float(tex->width()), float(tex->height()));
    uvLo = Vec2(sprite->rect.x, sprite->rect.y) / ts;
    uvHi = Vec2(sprite->rect.x + sprite->rect.z, sprite->rect.y + sprite->rect.w) / ts;
    if (preserveAspect && sprite->rect.z > 0.f && sprite->rect.w > 0.f) {
      // Fit inside the rectangle, centred on it.
      const Vec2 box = hi - lo;
      // The smaller ratio fits both ways: a 50x50 sprite in a 200x100 box gets k = 2, so 100x100
      // with 50 units free on either side.
      const float k = std::min(box.x / sprite->rect.z, box.y / sprite->rect.w);
      const Vec2 fit = Vec2(sprite->rect.z, sprite->rect.w) * k;
      lo += (box - fit) * 0.5f;
      hi = lo + fit;
    }
  }
  // A full radial fill needs no fan and falls through to the plain quad.
  if (imageType == ImageType::Filled && fillMethod == FillMethod::Radial && !(fillAmount >= 1.f)) {
    const std::vector<Vec2> fan = radialFillFan(fillAmount, fillOrigin, clockwise);
    std::vector<Vec2> pos, uv;
    for (const Vec2& q : fan) {
      const Vec2 t = (q + 1.f) * 0.5f;
      pos.push_back(glm::mix(lo, hi, t));
      uv.push_back(glm::mix(uvLo, uvHi, t));
    }
    ctx.fan(r->toCanvas(), pos, uv, drawColor(), tex);
    return;
  }
  if (imageType == ImageType::Filled && fillMethod != FillMethod::Radial) {
    const float f = std::clamp(fillAmount, 0.f, 1.f);
    if (!(f > 0.f)) return;
    const int ax = fillMethod == FillMethod::Horizontal ? 0 : 1;
    if (fillOrigin == 0) {
      hi[ax] = lo[ax] + (hi[ax] - lo[ax]) * f;
      uvHi[ax] = uvLo[ax] + (uvHi[ax] - uvLo[ax]) * f;
    } else {
      // Filling from the far end keeps hi fixed and moves lo: 0..100 at 0.25 leaves 75..100.
      lo[ax] = hi[ax] - (hi[ax] - lo[ax]) * f;
      uvLo[ax] = uvHi[ax] - (uvHi[ax] - uvLo[ax]) * f;
    }
  }
  ctx.quad(r->toCanvas(), lo, hi, uvLo, uvHi, drawColor(), tex);
}

void RawImage::build(DrawContext& ctx) {
  LayoutRect* r = rect();
  if (!r) return;
  const Vec2 uvLo(uvRect.x, uvRect.y), uvHi(uvRect.x + uvRect.z, uvRect.y + uvRect.w);
  ctx.quad(r->toCanvas(), r->rectMin(), r->rectMax(), uvLo, uvHi, drawColor(), texture);
}

}  // namespace engine
