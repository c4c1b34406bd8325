#pragma once
// Small helpers shared by the builders of the game's own content (buses,
// passengers, menus): shared materials and meshes by name, child objects, boxes.
#include <memory>
#include <string>
#include <vector>

#include "content/city_mesh.hpp"
#include "engine/math.hpp"
#include "engine/scene.hpp"

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
class BoxCollider;
}  // namespace engine

namespace content {

// Meshes made for the scene; the tool writes each as meshes/NAME.json.
struct MeshList {
  std::vector<std::shared_ptr<engine::Mesh>> meshes;
  size_t triangles = 0;
};

engine::Color rgb(uint32_t hex, float alpha = 1.f);

struct MaterialLook {
  engine::Color color{1.f};
  engine::Color emission{0.f, 0.f, 0.f, 1.f};
  bool transparent = false;
  bool unlit = false;
};
// The shared material of that name, made with `look` on first use.
std::shared_ptr<engine::Material> sharedMaterial(const std::string& name, const MaterialLook& look);

// Registers the built mesh under `name` (shared, written by the tool) and returns it.
std::shared_ptr<engine::Mesh> sharedMesh(MeshList& out, const std::string& name, engine::Mesh mesh);
// The engine's primitive of that name, as scene files refer to it.
std::shared_ptr<engine::Mesh> primitiveMesh(const std::string& name);

engine::SceneObject& makeChild(engine::Scene& s, engine::SceneObject& parent, const std::string& name,
                               const engine::Vec3& localPos = engine::Vec3(0.f),
                               const engine::Vec3& localEuler = engine::Vec3(0.f));
engine::MeshRenderer& addRenderer(engine::SceneObject& o, std::shared_ptr<engine::Mesh> mesh,
                                  std::shared_ptr<engine::Material> material, MeshList* count = nullptr);
engine::BoxCollider& addTrigger(engine::SceneObject& o, const engine::Vec3& size,
                                const engine::Vec3& centre = engine::Vec3(0.f));

// An axis-aligned box with all six faces, from `lo` to `hi`.
void solidBox(GeometryBuilder& g, engine::Vec3 lo, engine::Vec3 hi);
// A box whose front face leans back: the top of the +Z face sits `lean` metres behind its foot.
void leaningBox(GeometryBuilder& g, engine::Vec3 lo, engine::Vec3 hi, float lean);

}  // namespace content
