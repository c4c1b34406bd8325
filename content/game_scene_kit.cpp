/*
 * Gives the content builders named shared resources, child objects, renderers, triggers and simple
 * boxes. Materials and meshes go through the engine's resource store under a kind and a name, so
 * builders that ask for the same name share one object. MeshList records the new meshes and adds
 * up the triangles of the renderers that are given it.
 */
#include "content/game_scene_kit.hpp"

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/resources.hpp"

namespace content {

using engine::Vec3;

// Takes 0xRRGGBB and ignores higher bits: 0xFF8000 becomes 1, 128/255 (about 0.502) and 0. Alpha
// comes only from the second argument.
engine::Color rgb(uint32_t v, float alpha) {
  return {float((v >> 16) & 255) / 255.f, float((v >> 8) & 255) / 255.f, float(v & 255) / 255.f, alpha};
}

// The look counts only when the name is new; a different look needs a different name.
std::shared_ptr<engine::Material> sharedMaterial(const std::string& name, const MaterialLook& look) {
  auto made = engine::Engine::get().resources().shared("material", name, [&]() -> std::shared_ptr<void> {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    m->color = look.color;
    m->emission = look.emission;
    m->transparent = look.transparent;
    m->unlit = look.unlit;
    return m;
  });
  return std::static_pointer_cast<engine::Material>(made);
}

std::shared_ptr<engine::Mesh> sharedMesh(MeshList& out, const std::string& name, engine::Mesh mesh) {
  auto m = std::make_shared<engine::Mesh>(std::move(mesh));
  m->name = name;
  m->changed();
  auto held = engine::Engine::get().resources().shared("mesh", name, [&] { return std::shared_ptr<void>(m); });
  auto shared = std::static_pointer_cast<engine::Mesh>(held);
  // The stored mesh is this call's own only if the name was new. Otherwise the new mesh is dropped
  // and the list gets no duplicate.
  if (shared == m) out.meshes.push_back(m);
  return shared;
}

// The "primitive:" prefix keeps an engine primitive apart from a built mesh of the same name.
std::shared_ptr<engine::Mesh> primitiveMesh(const std::string& name) {
  return std::static_pointer_cast<engine::Mesh>(engine::Engine::get().resources().shared(
      "mesh", "primitive:" + name, [&] { return std::shared_ptr<void>(engine::Mesh::primitive(name)); }));
}

engine::SceneObject& makeChild(engine::Scene& s, engine::SceneObject& parent, const std::string& name,
                               const Vec3& localPos, const Vec3& localEuler) {
  engine::SceneObject& o = s.createObject(name, &parent.transform());
  o.transform().setLocalPosition(localPos);
  o.transform().setLocalEulerAngles(localEuler);
  return o;
}

engine::MeshRenderer& addRenderer(engine::SceneObject& o, std::shared_ptr<engine::Mesh> mesh,
                                  std::shared_ptr<engine::Material> material, MeshList* count) {
  auto& r = o.addComponent<engine::MeshRenderer>();
  // Must come before the move below, which empties `mesh`. A mesh shared by two renderers counts
  // twice.
  if (count && mesh) count->triangles += mesh->triangleCount();
  r.mesh = std::move(mesh);
  r.setMaterial(std::move(material));
  return r;
}

engine::BoxCollider& addTrigger(engine::SceneObject& o, const Vec3& size, const Vec3& centre) {
  auto& b = o.addComponent<engine::BoxCollider>();
  b.isTrigger = true;
  b.size = size;
  b.center = centre;
  return b;
}

void solidBox(GeometryBuilder& g, Vec3 lo, Vec3 hi) { leaningBox(g, lo, hi, 0.f); }

void leaningBox(GeometryBuilder& g, Vec3 lo, Vec3 hi, float lean) {
  // With hi.z = 6 and lean = 0.5 the front face runs from z = 6 at the foot to 5.5 at the top. A
  // lean greater than the box's depth would push that edge past the back face.
  const float zt = hi.z - lean;  // the front face's top edge
  // Corners: bottom b*, top t*; l/r = -x/+x, f/k = front (+z)/back (-z).
  const Vec3 blf{lo.x, lo.y, hi.z}, brf{hi.x, lo.y, hi.z}, blk{lo.x, lo.y, lo.z}, brk{hi.x, lo.y, lo.z};
  const Vec3 tlf{lo.x, hi.y, zt}, trf{hi.x, hi.y, zt}, tlk{lo.x, hi.y, lo.z}, trk{hi.x, hi.y, lo.z};
  // Outward normals from cross(b - a, c - a) in this left-handed world.
  g.quad(tlk, tlf, trf, trk);  // top
  // Corner order decides which way a face points. Here the first edge is +x and the diagonal +x+z,
  // whose cross product is -y, so the face looks down; reversing the order would turn it inward.
  g.quad(blk, brk, brf, blf);  // bottom
  g.quad(blf, brf, trf, tlf);  // front
  g.quad(brk, blk, tlk, trk);  // back
  g.quad(blk, blf, tlf, tlk);  // left
  g.quad(brf, brk, trk, trf);  // right
}

}  // namespace content
