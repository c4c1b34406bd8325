/*
 * Material access works on the first slot of the list, and world bounds come from the mesh's own
 * box carried through the object's world matrix.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/render/material.hpp"
#include "engine/transform.hpp"

namespace engine {

const std::shared_ptr<Material>& MeshRenderer::material() const {
  // Returned by reference, so the empty case needs an object that outlives the call.
  static const std::shared_ptr<Material> none;
  return materials.empty() ? none : materials.front();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials.front() = std::move(m);
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return {transform().position(), transform().position()};
  return mesh->bounds().transformed(transform().worldMatrix());
}

}  // namespace engine
