#include "engine/render/static_batches.hpp"

#include <cmath>
#include <cstring>

#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"

namespace engine {

namespace {
// Order counts, so the same members in another order generally give another signature.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}
uint64_t bitsOf(float f) {
  // Copies the exact bit pattern, so even the smallest change in a value is noticed.
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
// Packs a colour into 32 bits so that two fit one signature word. Differences lost in rounding do
// not matter, as the merged vertices use the same bytes.
uint64_t colorBits(const Color& c) { return Rgba8::fromColor(c).r | (uint64_t(Rgba8::fromColor(c).g) << 8) |
                                            (uint64_t(Rgba8::fromColor(c).b) << 16) | (uint64_t(Rgba8::fromColor(c).a) << 24); }
}  // namespace

bool StaticBatches::batchable(const MeshRenderer& r) {
  const auto& m = r.material();
  // One material only, as a batch is drawn in a single pass, and none that is transparent, as
  // those are sorted one by one. The checks also let update() use the mesh and material without
  // testing for null.
  return r.isStatic && r.mesh && m && !m->transparent && r.materials.size() == 1 && !r.mesh->indices.empty();
}

void StaticBatches::update(const std::vector<MeshRenderer*>& statics, bool merge) {
  rebuilds_ = 0;
  // The same static renderers as last frame keep their batches: they stay where they
  // are. Where something is drawn, a batch whose members changed all the same (a
  // material's colour, a pose) is still found by its signature below.
  const bool same = statics == lastStatics_ && !list_.empty();
  if (same && !merge) return;
  if (!same) {
    lastStatics_ = statics;
    assign(statics);
  }
  list_.clear();
  for (auto it = batches_.begin(); it != batches_.end();) {
    Batch& b = it->second;
    if (b.members.empty()) {
      it = batches_.erase(it);
      continue;
    }
    if (!merge) {
      b.mesh.reset();
      b.bounds = b.memberBounds.front();
      for (const Bounds& m : b.memberBounds) b.bounds.include(m);
      list_.push_back(&b);
      ++it;
      continue;
    }
    const uint64_t sig = signatureOf(b);
    if (!b.mesh || sig != b.signature) {
      b.signature = sig;
      for (size_t i = 0; i < b.members.size(); ++i) b.memberBounds[i] = b.members[i]->worldBounds();
      rebuild(b);
      ++rebuilds_;
    }
    list_.push_back(&b);
    ++it;
  }
  culls_.clear();
  for (const Batch* b : list_) culls_.push_back({b->bounds, b->layer});
}

bool StaticBatches::prepare(const std::vector<MeshRenderer*>& statics, std::chrono::steady_clock::time_point deadline) {
  lastStatics_.clear();
  assign(statics);
  list_.clear();  // rebuilt by the next update
  culls_.clear();
  for (auto& [key, b] : batches_) {
    if (b.members.empty()) continue;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const uint64_t sig = signatureOf(b);
    if (b.mesh && sig == b.signature) continue;
    b.signature = sig;
    rebuild(b);
  }
  return true;
}

void StaticBatches::assign(const std::vector<MeshRenderer*>& statics) {
  for (auto& [k, b] : batches_) {
    b.members.clear();
    b.memberBounds.clear();
  }
  for (MeshRenderer* r : statics) {
    // The cell of where the geometry is, not of the object's origin: meshes made
    // in world coordinates sit on objects at the origin and would all share one cell.
    const Bounds bounds = r->worldBounds();
    const Vec3 p = bounds.center();
    const Material& m = *r->material();
    const Key key{int(std::floor(p.x / kCellSize)), int(std::floor(p.z / kCellSize)), m.texture.get(), m.unlit,
                  r->object().layer()};
    Batch& b = batches_[key];
    if (!b.texture) b.texture = m.texture;
    b.unlit = m.unlit;
    b.layer = r->object().layer();
    b.members.push_back(r);
    b.memberBounds.push_back(bounds);
  }
}

// Anything that changes the merged vertices changes the signature.
uint64_t StaticBatches::signatureOf(const Batch& b) {
  uint64_t sig = b.members.size();
  for (MeshRenderer* r : b.members) {
    const Material& m = *r->material();
    const Mat4& w = r->transform().worldMatrix();
    sig = mix(sig, reinterpret_cast<uintptr_t>(r));
    sig = mix(sig, reinterpret_cast<uintptr_t>(r->mesh.get()) ^ (r->mesh->version() << 48));
    sig = mix(sig, colorBits(m.color) | (colorBits(m.emission) << 32));
    sig = mix(sig, bitsOf(m.textureScale.x) ^ (bitsOf(m.textureOffset.x) << 32));
    sig = mix(sig, bitsOf(m.textureScale.y) ^ (bitsOf(m.textureOffset.y) << 32));
    for (int c = 0; c < 4; ++c) sig = mix(sig, bitsOf(w[c].x) ^ (bitsOf(w[c].y) << 21) ^ (bitsOf(w[c].z) << 42));
  }
  return sig;
}

// Written into vectors sized up front: a city's batches hold hundreds of
// thousands of vertices, and each is made while a loading screen waits.
void StaticBatches::rebuild(Batch& b) {
  auto mesh = std::make_shared<Mesh>();
  mergeRenderers(*mesh, b.members);
  mesh->name = "static batch";
  mesh->changed();
  b.bounds = mesh->bounds();
  b.mesh = std::move(mesh);
}

void mergeRenderers(Mesh& out, const std::vector<MeshRenderer*>& members) {
  Mesh* mesh = &out;
  size_t verts = 0, idx = 0;
  for (MeshRenderer* r : members) {
    verts += r->mesh->positions.size();
    idx += r->mesh->indices.size() / 3 * 3;
  }
  mesh->positions.resize(verts);
  mesh->normals.resize(verts);
  mesh->uvs.resize(verts);
  mesh->colors.resize(verts);
  mesh->emissions.resize(verts);
  mesh->indices.resize(idx);
  size_t v = 0, k = 0;
  for (MeshRenderer* r : members) {
    const Mesh& src = *r->mesh;
    const Material& m = *r->material();
    const Mat4& w = r->transform().worldMatrix();
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(w)));
    const bool mirrored = glm::determinant(glm::mat3(w)) < 0.f;
    const uint32_t base = static_cast<uint32_t>(v);
    const Rgba8 col = Rgba8::fromColor(m.color), em = Rgba8::fromColor(m.emission);
    const Color colF = col.toColor();
    const bool hasUv = !src.uvs.empty(), hasColors = !src.colors.empty();
    for (size_t i = 0; i < src.positions.size(); ++i, ++v) {
      mesh->positions[v] = Vec3(w * Vec4(src.positions[i], 1.f));
      const Vec3 n = nm * src.normals[i];
      const float len2 = glm::dot(n, n);
      mesh->normals[v] = len2 > 0.f ? n * glm::inversesqrt(len2) : kUp;
      mesh->uvs[v] = (hasUv ? src.uvs[i] : Vec2(0.f)) * m.textureScale + m.textureOffset;
      mesh->colors[v] = hasColors ? Rgba8::fromColor(colF * src.colors[i].toColor()) : col;
      mesh->emissions[v] = em;
    }
    // A mirrored pose turns the winding inside out; swap to keep the front faces.
    const uint32_t* in = src.indices.data();
    uint32_t* out = mesh->indices.data() + k;
    const size_t n = src.indices.size() / 3 * 3;
    for (size_t t = 0; t < n; t += 3) {
      out[t] = base + in[t];
      out[t + 1] = base + in[t + (mirrored ? 2 : 1)];
      out[t + 2] = base + in[t + (mirrored ? 1 : 2)];
    }
    k += n;
  }
}

}  // namespace engine
