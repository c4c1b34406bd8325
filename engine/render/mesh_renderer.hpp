#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class Material;

// Draws a mesh with the object's world pose. Disabled renderers and renderers on
// inactive branches are not drawn.
class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  // Shared materials: changing one changes every renderer that holds it. The
  // first is the surface; more are drawn as further passes over the same mesh.
  std::vector<std::shared_ptr<Material>> materials;
  // Never moves: merged with its neighbours of the same material into batches.
  bool isStatic = false;

  const std::shared_ptr<Material>& material() const;
  void setMaterial(std::shared_ptr<Material> m);

  // Seen by some camera in the last rendered frame (CPU frustum test). A frame
  // without a GPU tests only renderers whose visibility is watched: asking is
  // watching, from the next frame on; watchVisibility() watches before the first ask.
  bool isVisible() const {
    watchVisibility();
    return visible_;
  }
  void watchVisibility() const {
    if (watched_) return;
    watched_ = true;
    ++liveChanges_;  // frames without a GPU collect it from now on
  }
  bool visibilityWatched() const { return watched_; }
  Bounds worldBounds() const;

  // Renderer side.
  void setVisible(bool v) { visible_ = v; }
  // Counts renderers going live or not (in any scene): the renderer keeps its
  // list of live ones while this and the scene's componentsStamp() stay put.
  static uint64_t liveChanges() { return liveChanges_; }
  void onEnable() override { ++liveChanges_; }
  void onDisable() override { ++liveChanges_; }

 private:
  bool visible_ = false;
  mutable bool watched_ = false;
  static inline uint64_t liveChanges_ = 0;
};

}  // namespace engine
