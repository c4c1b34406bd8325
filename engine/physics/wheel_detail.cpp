// Which wheeled bodies get full detail: those a camera may see, those near a
// camera and those near a body that keeps it (the player's vehicle).
#include <vector>

#include "engine/physics/world_impl.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frustum.hpp"
#include "engine/transform.hpp"

namespace engine {

using namespace physics_detail;

// Tests each wheeled body cheapest first: no active view or keepFullDetail, then distance to a
// kept body, then distance to a camera's eye or its frustum against the body's box. castWheel
// reads the resulting reduced flag.
void PhysicsWorld::Impl::updateDetail() {
  reducedBodies = 0;
  struct View {
    Frustum frustum;
    Vec3 eye;
  };
  std::vector<View> views;
  std::vector<Vec3> kept;
  if (detail.enabled) {
    if (auto* list = scene.findService<CameraList>()) {
      for (const Ref<Camera>& r : list->cameras) {
        Camera* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        views.push_back({Frustum::fromMatrix(c->projectionMatrix(detail.viewAspect) * c->viewMatrix()),
                         c->transform().position()});
      }
    }
    // Kept bodies matter only while some view exists, since without one every wheeled body gets
    // full detail anyway.
    if (!views.empty())
      for (auto& b : bodies)
        if (b->body && b->rb->keepFullDetail) kept.push_back(gl(b->body->getWorldTransform().getOrigin()));
  }
  const float near2 = detail.nearDistance * detail.nearDistance;
  // A negative margin is raised to 0, so the box tested is never smaller than the body's own.
  const Vec3 margin(std::max(detail.viewMargin, 0.f));
  for (auto& b : bodies) {
    if (!b->body || b->wheels.empty()) continue;
    bool full = views.empty() || b->rb->keepFullDetail;
    const Vec3 at = gl(b->body->getWorldTransform().getOrigin());
    for (size_t i = 0; i < kept.size() && !full; ++i) full = glm::dot(kept[i] - at, kept[i] - at) < near2;
    if (!full) {
      btVector3 lo, hi;
      b->body->getAabb(lo, hi);
      const Bounds box{gl(lo) - margin, gl(hi) + margin};
      for (size_t i = 0; i < views.size() && !full; ++i)
        full = glm::dot(views[i].eye - at, views[i].eye - at) < near2 || views[i].frustum.intersects(box);
    }
    if (full) {
      // One full step clears the count, so reduction needs an unbroken run: with
      // detail.unseenSteps at 3, the third unseen step in a row sets reduced.
      b->unseenSteps = 0;
      b->reduced = false;
    } else if (++b->unseenSteps >= detail.unseenSteps) {
      b->reduced = true;
    }
    reducedBodies += b->reduced;
  }
}

}  // namespace engine
