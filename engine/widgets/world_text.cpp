#include "engine/widgets/world_text.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/render/material.hpp"
#include "engine/widgets/font.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/widget_system.hpp"

namespace engine {

WorldText::WorldText() {
  mesh = std::make_shared<Mesh>();
  mesh->name = "world text";
  material_ = std::make_shared<Material>();
  material_->name = "world text";
  material_->transparent = true;
  material_->unlit = true;
  materials = {material_};
}

Font* WorldText::font() const {
  if (font_) return font_.get();
  WidgetSystem* w = Engine::get().system<WidgetSystem>();
  return w ? w->font() : nullptr;
}

WorldText::Built WorldText::settings(const Font* f) const {
  return {text, fontSize, lineSpacing, alignment, std::clamp(resolution, 8, 256), f, f ? f->generation() : 0};
}

bool WorldText::refresh() {
  // The material is ours: keep it in place and coloured even if code swapped the list.
  if (materials.empty() || materials.front() != material_) materials = {material_};
  material_->color = color;
  Font* f = font();
  material_->texture = f ? f->atlas() : nullptr;
  if (hasBuilt_ && built_ == settings(f)) return false;
  if (f) {
    // A full atlas is cleared while glyphs are placed; the second pass sees the new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const uint64_t gen = f->generation();
      rebuild(*f);
      if (f->generation() == gen) break;
    }
    f->flush();
  } else {
    mesh->positions.clear();
    mesh->normals.clear();
    mesh->uvs.clear();
    mesh->indices.clear();
    mesh->changed();
  }
  built_ = settings(f);
  hasBuilt_ = true;
  return true;
}

void WorldText::rebuild(Font& f) {
  TextStyle st;
  st.fontSize = fontSize;
  st.alignment = alignment;
  st.lineSpacing = lineSpacing;
  // A box of no size at the origin: the alignment picks the block's anchor point.
  const auto quads = layoutGlyphs(f, text, st, Vec2(0.f), Vec2(0.f), std::clamp(resolution, 8, 256));
  Mesh& m = *mesh;
  m.positions.clear();
  m.normals.clear();
  m.uvs.clear();
  m.indices.clear();
  m.colors.clear();
  m.emissions.clear();
  for (const GlyphQuad& q : quads) {
    const uint32_t base = uint32_t(m.positions.size());
    m.positions.insert(m.positions.end(), {Vec3(q.lo.x, q.lo.y, 0.f), Vec3(q.hi.x, q.lo.y, 0.f),
                                           Vec3(q.hi.x, q.hi.y, 0.f), Vec3(q.lo.x, q.hi.y, 0.f)});
    m.uvs.insert(m.uvs.end(), {q.uvLo, Vec2(q.uvHi.x, q.uvLo.y), q.uvHi, Vec2(q.uvLo.x, q.uvHi.y)});
    m.normals.insert(m.normals.end(), 4, Vec3(0.f, 0.f, -1.f));
    // Front faces towards −Z, where the reader stands.
    for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + k);
  }
  m.changed();
}

}  // namespace engine
