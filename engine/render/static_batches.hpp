#pragma once
// Static mesh renderers merged into a few large meshes: one per area of the
// ground and texture. Member colours and emissions go into the vertices, so
// neighbours with different plain materials share one draw.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/render/mesh.hpp"
#include "engine/scene.hpp"

namespace engine {

class MeshRenderer;
class Texture;

// The members' meshes in world space, their single materials' colours, emissions
// and texture placements carried in the vertices (drawn with no material). The
// caller marks the mesh changed.
void mergeRenderers(Mesh& out, const std::vector<MeshRenderer*>& members);

class StaticBatches : public SceneService {
 public:
  static constexpr float kCellSize = 128.f;

  struct Batch {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Texture> texture;
    bool unlit = false;
    int layer = 0;
    Bounds bounds;
    std::vector<MeshRenderer*> members;  // valid until the static renderers change
    std::vector<Bounds> memberBounds;    // each member's world bounds, taken as it joined
    uint64_t signature = 0;
  };

  explicit StaticBatches(Scene&) {}
  // Whether a renderer can join a batch (opaque, static, with mesh and material).
  static bool batchable(const MeshRenderer& r);
  // This frame's live static renderers; rebuilds the batches whose members changed.
  // Membership is worked out again only when the set of static renderers changes.
  // Without `merge` (nothing is drawn) only membership and bounds are kept, for
  // visibility.
  void update(const std::vector<MeshRenderer*>& statics, bool merge = true);
  // The merging of update(statics, true), a batch at a time until `deadline`
  // (a scene being readied before it shows). True when every batch is merged;
  // the next update then finds them current.
  bool prepare(const std::vector<MeshRenderer*>& statics, std::chrono::steady_clock::time_point deadline);
  const std::vector<Batch*>& batches() const { return list_; }
  // The layer and bounds of each of batches(), side by side: a frame's frustum
  // tests read them without visiting every batch, each in a node of its own.
  struct Cull {
    Bounds bounds;
    int layer = 0;
  };
  const std::vector<Cull>& culls() const { return culls_; }
  // Every batch, also between a prepare and the next update.
  std::vector<const Batch*> all() const {
    std::vector<const Batch*> out;
    for (const auto& [key, b] : batches_)
      if (!b.members.empty()) out.push_back(&b);
    return out;
  }
  int rebuildsLastUpdate() const { return rebuilds_; }

 private:
  using Key = std::tuple<int, int, const Texture*, bool, int>;  // cell x, cell z, texture, unlit, layer
  void rebuild(Batch& b);
  void assign(const std::vector<MeshRenderer*>& statics);
  static uint64_t signatureOf(const Batch& b);
  std::map<Key, Batch> batches_;
  std::vector<Batch*> list_;
  std::vector<Cull> culls_;
  std::vector<MeshRenderer*> lastStatics_;  // the set the batches' members were worked out from
  int rebuilds_ = 0;
};

}  // namespace engine
