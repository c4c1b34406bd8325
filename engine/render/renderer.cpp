#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/screen_picture.hpp"
#include "engine/render/static_batches.hpp"
#include "engine/scene.hpp"
#include "engine/transform.hpp"

namespace engine {

void Renderer::submitUi(const UiDrawList& list) {
  // Both sizes are taken before anything is appended, since they are the shifts for the new list.
  // With 4 vertices and 6 indices already held, its index 0 becomes 4 and a command starting at 0
  // starts at 6.
  const uint32_t base = static_cast<uint32_t>(ui_.vertices.size());
  const uint32_t firstIndex = static_cast<uint32_t>(ui_.indices.size());
  ui_.vertices.insert(ui_.vertices.end(), list.vertices.begin(), list.vertices.end());
  for (uint32_t i : list.indices) ui_.indices.push_back(base + i);
  for (UiDrawCommand c : list.commands) {
    c.firstIndex += firstIndex;
    ui_.commands.push_back(std::move(c));
  }
}

int Renderer::pictureWidth() const {
  // A width of 1280 at scale 0.5 gives 640. The floor of one pixel keeps the picture from
  // vanishing when the window has no size.
  return std::max(1, static_cast<int>(std::lround(width() * std::clamp(quality_.renderScale, 0.1f, 2.f))));
}
int Renderer::pictureHeight() const {
  return std::max(1, static_cast<int>(std::lround(height() * std::clamp(quality_.renderScale, 0.1f, 2.f))));
}

void Renderer::collect(Scene& scene) {
  cameras_.clear();
  renderers_.clear();
  statics_.clear();
  lines_.clear();
  // Only those seen last time need their mark taken back: one gone inactive since
  // must not stay seen, and the thousands never seen cost nothing here.
  for (const Ref<MeshRenderer>& seen : seen_)
    if (MeshRenderer* r = seen.get()) r->setVisible(false);
  seen_.clear();
  // Half the city's renderers sit on inactive objects, and walking them all cost
  // more than the rest of the frame's collecting: the live ones are kept, in scene
  // order, until a renderer goes live or stops being live or components come or go.
  // While building, hooks wait: walk every time. Without a GPU only the marks
  // count, and only those of renderers someone watches.
  const uint64_t changes = MeshRenderer::liveChanges() + Camera::liveChanges();
  if (scene.building() || scene.componentsStamp() != liveStamp_ || changes != liveChanges_) {
    live_.clear();
    const bool gpu = hasGpu();
    for (MeshRenderer* r : scene.findComponents<MeshRenderer>())
      if (r->enabled() && (gpu || r->visibilityWatched())) live_.push_back(r);
    liveCameras_ = scene.findComponents<Camera>();
    liveStamp_ = scene.building() ? 0 : scene.componentsStamp();
    liveChanges_ = changes;
  }
  // Mesh, materials and the static flag are plain fields: looked at every frame.
  // A destruction is deferred; until then only the flag tells.
  for (MeshRenderer* r : live_) {
    if (r->destroyed() || !r->enabled() || !r->mesh || r->materials.empty()) continue;
    (StaticBatches::batchable(*r) ? statics_ : renderers_).push_back(r);
  }
  for (Camera* cam : liveCameras_)
    if (cam->isActiveAndEnabled()) cameras_.push_back(cam);
  // Lines mark nothing: only drawn frames look for them.
  if (hasGpu())
    for (LineRenderer* l : scene.findComponents<LineRenderer>())
      if (l->isActiveAndEnabled() && l->positionCount() >= 2) lines_.push_back(l);
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

namespace {
// How far the readying of a scene went; it goes with the scene.
struct PendingUploads : SceneService {
  explicit PendingUploads(Scene&) {}
  bool listed = false;
  std::vector<MeshRenderer*> statics, others;
  size_t uploaded = 0;
};
}  // namespace

bool Renderer::prepareScene(Scene& next, std::chrono::steady_clock::time_point deadline) {
  // Headless runs merge nothing and have nothing to upload.
  if (!hasGpu()) return true;
  auto& p = next.service<PendingUploads>();
  if (!p.listed) {
    p.listed = true;
    for (MeshRenderer* r : next.findComponents<MeshRenderer>(true)) {
      if (!r->isActiveAndEnabled() || !r->mesh || r->materials.empty()) continue;
      (StaticBatches::batchable(*r) ? p.statics : p.others).push_back(r);
    }
  }
  auto& batches = next.service<StaticBatches>();
  if (!batches.prepare(p.statics, deadline)) return false;
  // The merged meshes first, then what is drawn on its own; a mesh or texture
  // already on the GPU costs a look only.
  std::vector<Mesh*> meshes;
  std::vector<Texture*> textures;
  for (const StaticBatches::Batch* b : batches.all()) {
    if (b->mesh) meshes.push_back(b->mesh.get());
    if (b->texture) textures.push_back(b->texture.get());
  }
  for (MeshRenderer* r : p.others) {
    meshes.push_back(r->mesh.get());
    for (const auto& m : r->materials)
      if (m && m->texture) textures.push_back(m->texture.get());
  }
  const size_t total = meshes.size() + textures.size();
  for (; p.uploaded < total; ++p.uploaded) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (p.uploaded < meshes.size())
      upload(*meshes[p.uploaded]);
    else
      upload(*textures[p.uploaded - meshes.size()]);
  }
  p.statics.clear();
  p.others.clear();
  return true;
}

void Renderer::render(Scene& scene) {
  stats_ = {};
  collect(scene);
  auto& batches = scene.service<StaticBatches>();
  batches.update(statics_, hasGpu());
  stats_.staticBatches = static_cast<int>(batches.batches().size());
  stats_.batchRebuilds = batches.rebuildsLastUpdate();
  stats_.cameras = static_cast<int>(cameras_.size());
  beginDraw();
  // Without a GPU nothing is drawn: only the frustum tests behind the seen marks
  // are made, in the same order as when drawing.
  if (!hasGpu()) {
    markOnly(batches);
    return;
  }

  const LightingState lighting = LightingState::of(scene);
  // Merging costs a copy of the vertices: worth it for a few dozen, and only where something is drawn.
  constexpr size_t kSmallMesh = 256;
  const bool merging = hasGpu();
  size_t mergedUsed = 0;
  auto mergeable = [&](const MeshRenderer& r) {
    const Material* m = r.materials.size() == 1 ? r.materials.front().get() : nullptr;
    return merging && m && !m->transparent && r.mesh->positions.size() <= kSmallMesh && !r.mesh->indices.empty() &&
           r.mesh->normals.size() == r.mesh->positions.size() &&
           (r.mesh->uvs.empty() || r.mesh->uvs.size() == r.mesh->positions.size()) &&
           (r.mesh->colors.empty() || r.mesh->colors.size() == r.mesh->positions.size());
  };
  for (Camera* cam : cameras_) {
    CameraPass pass;
    place(pass, *cam);
    pass.lighting = lighting;
    // Fog reaches its full colour by the draw distance, so the far edge never pops.
    pass.lighting.fogEnd = std::min(lighting.fogEnd, pass.farClip);
    pass.lighting.fogStart = std::min(lighting.fogStart, pass.lighting.fogEnd * 0.7f);
    const Frustum frustum = Frustum::fromMatrix(pass.projection * pass.view);
    // A draw of each of its materials.
    auto drawAlone = [&](const MeshRenderer& r, float distance) {
      const Mat4& w = r.transform().worldMatrix();
      DrawItem item;
      item.mesh = r.mesh.get();
      item.world = w;
      item.mirrored = glm::determinant(glm::mat3(w)) < 0.f;
      item.distance = distance;
      for (const auto& m : r.materials) {
        if (!m) continue;
        item.material = m.get();
        item.texture = m->texture.get();
        item.unlit = m->unlit;
        (m->transparent ? pass.transparent : pass.opaque).push_back(item);
      }
    };
    // Per texture and lighting: the small opaque meshes seen, and the nearest one's distance.
    std::map<std::pair<const Texture*, bool>, std::pair<std::vector<MeshRenderer*>, float>> small;
    for (MeshRenderer* r : renderers_) {
      if (!cam->drawsLayer(r->object().layer())) continue;
      const Bounds b = r->worldBounds();
      if (!frustum.intersects(b)) continue;
      markSeen(*r);
      if (mergeable(*r)) {
        const Material& m = *r->material();
        auto& [members, nearest] = small[{m.texture.get(), m.unlit}];
        const float d = glm::distance(pass.eye, b.center());
        nearest = members.empty() ? d : std::min(nearest, d);
        members.push_back(r);
        continue;
      }
      drawAlone(*r, glm::distance(pass.eye, b.center()));
    }
    for (auto& [key, group] : small) {
      auto& [members, nearest] = group;
      if (members.size() == 1) {
        drawAlone(*members.front(), nearest);
        continue;
      }
      if (mergedUsed == merged_.size()) merged_.push_back(std::make_shared<Mesh>());
      Mesh& mesh = *merged_[mergedUsed++];
      mergeRenderers(mesh, members);
      mesh.name = "merged small meshes";
      mesh.changed();
      DrawItem item;
      item.mesh = &mesh;
      item.texture = key.first;
      item.unlit = key.second;
      item.distance = nearest;
      pass.opaque.push_back(item);
    }
    for (StaticBatches::Batch* b : batches.batches()) {
      if (!cam->drawsLayer(b->layer) || !frustum.intersects(b->bounds)) continue;
      bool any = false;
      for (size_t i = 0; i < b->members.size(); ++i)
        if (frustum.intersects(b->memberBounds[i])) {
          markSeen(*b->members[i]);
          any = true;
        }
      if (!any) continue;
      DrawItem item;
      item.mesh = b->mesh.get();
      item.texture = b->texture.get();
      item.unlit = b->unlit;
      // To the nearest point of the cell: the one the camera stands in comes first.
      item.distance = glm::distance(pass.eye, glm::clamp(pass.eye, b->bounds.min, b->bounds.max));
      pass.opaque.push_back(item);
    }
    std::sort(pass.transparent.begin(), pass.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    for (LineRenderer* l : lines_) {
      if (!cam->drawsLayer(l->object().layer())) continue;
      LineItem li{l->worldPoints(), l->width, l->color};
      Bounds b{li.points[0], li.points[0]};
      for (const Vec3& p : li.points) b.include({p, p});
      b.min -= Vec3(li.width);
      b.max += Vec3(li.width);
      if (frustum.intersects(b)) pass.lines.push_back(std::move(li));
    }
    for (ScreenPicture* p : cam->object().componentsOf<ScreenPicture>()) {
      if (!p->enabled()) continue;
      const Vec4 r = p->pixelInset;
      // Centre-anchored, y up, in window pixels; the pass wants top-left pixels, y down.
      pass.pictures.push_back({float(width()) * 0.5f + r.x, float(height()) * 0.5f - (r.y + r.w), r.z, r.w,
                               p->color, p->texture});
    }
    drawCamera(pass);
  }
  stats_.visibleRenderers = static_cast<int>(seen_.size());
}

void Renderer::place(CameraPass& pass, const Camera& cam) const {
  const int pw = pictureWidth(), ph = pictureHeight();
  pass.camera = &cam;
  const Vec4 vp = glm::clamp(cam.viewport, Vec4(0.f), Vec4(1.f));
  pass.x = static_cast<int>(vp.x * pw);
  pass.y = static_cast<int>(vp.y * ph);
  pass.width = std::max(1, static_cast<int>(vp.z * pw));
  pass.height = std::max(1, static_cast<int>(vp.w * ph));
  pass.farClip = cam.effectiveFar(quality_.drawDistance);
  pass.view = cam.viewMatrix();
  pass.projection = cam.projectionMatrix(float(pass.width) / float(pass.height), quality_.drawDistance);
  pass.eye = cam.transform().position();
}

void Renderer::markOnly(StaticBatches& batches) {
  for (Camera* cam : cameras_) {
    CameraPass pass;
    place(pass, *cam);
    const Frustum frustum = Frustum::fromMatrix(pass.projection * pass.view);
    for (MeshRenderer* r : renderers_)
      if (cam->drawsLayer(r->object().layer()) && frustum.intersects(r->worldBounds())) markSeen(*r);
    const std::vector<StaticBatches::Cull>& culls = batches.culls();
    for (size_t k = 0; k < culls.size(); ++k) {
      if (!cam->drawsLayer(culls[k].layer) || !frustum.intersects(culls[k].bounds)) continue;
      const StaticBatches::Batch& b = *batches.batches()[k];
      for (size_t i = 0; i < b.members.size(); ++i)
        if (frustum.intersects(b.memberBounds[i])) markSeen(*b.members[i]);
    }
  }
  stats_.visibleRenderers = static_cast<int>(seen_.size());
}

void Renderer::markSeen(MeshRenderer& r) {
  if (r.isVisible()) return;  // by an earlier camera this frame
  r.setVisible(true);
  seen_.emplace_back(&r);
}

void Renderer::endFrame() {
  drawUi(ui_);
  ui_.clear();
  present();
}

bool Renderer::saveScreenshot(const std::string& path) {
  auto shot = capture();
  if (!shot) {
    logError("no picture to save to ", path, " (no graphics in this run)");
    return false;
  }
  // A failed write is reported through the result alone; only the missing picture is logged here.
  return shot->savePng(path);
}

}  // namespace engine
