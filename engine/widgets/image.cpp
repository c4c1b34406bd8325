#include "engine/widgets/image.hpp"

#include <algorithm>

namespace engine {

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
  if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
    tex = sprite->texture;
    const Vec2 ts(float(tex->width()), float(tex->height()));
    uvLo = Vec2(sprite->rect.x, sprite->rect.y) / ts;
    uvHi = Vec2(sprite->rect.x + sprite->rect.z, sprite->rect.y + sprite->rect.w) / ts;
    if (preserveAspect && sprite->rect.z > 0.f && sprite->rect.w > 0.f) {
      // Fit inside the rectangle, centred on it.
      const Vec2 box = hi - lo;
      const float k = std::min(box.x / sprite->rect.z, box.y / sprite->rect.w);
      const Vec2 fit = Vec2(sprite->rect.z, sprite->rect.w) * k;
      lo += (box - fit) * 0.5f;
      hi = lo + fit;
    }
  }
  if (imageType == ImageType::Filled) {
    const float f = std::clamp(fillAmount, 0.f, 1.f);
    if (f <= 0.f) return;
    const int ax = fillMethod == FillMethod::Horizontal ? 0 : 1;
    if (fillOrigin == 0) {
      hi[ax] = lo[ax] + (hi[ax] - lo[ax]) * f;
      uvHi[ax] = uvLo[ax] + (uvHi[ax] - uvLo[ax]) * f;
    } else {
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
