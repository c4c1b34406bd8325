// CPU visibility through the null renderer: what headless runs see.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/transform.hpp"

using engine::Vec3;

class Visibility : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::get().reset();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("v"));
    scene = engine::Engine::get().activeScene();
    renderer.setQuality({1.f, 0, 500.f});
    auto& c = scene->createObject("Camera");
    camera = &c.addComponent<engine::Camera>();
  }
  engine::MeshRenderer& add(const char* name, Vec3 pos, bool isStatic = false, bool watched = true) {
    auto& o = scene->createObject(name);
    o.transform().setPosition(pos);
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::box();
    r.materials = {std::make_shared<engine::Material>()};
    r.isStatic = isStatic;
    if (watched) r.watchVisibility();
    return r;
  }
  void render() {
    scene->finishCreation();
    renderer.render(*scene);
    renderer.endFrame();
  }
  engine::Scene* scene = nullptr;
  engine::Camera* camera = nullptr;
  engine::NullRenderer renderer{160, 90};
};

// Each case, for a moving and for a static renderer.
TEST_F(Visibility, FrustumDistanceLayersAndActivity) {
  for (bool isStatic : {false, true}) {
    SCOPED_TRACE(isStatic ? "static" : "moving");
    SetUp();
    auto& ahead = add("ahead", {0, 0, 10}, isStatic);
    auto& behind = add("behind", {0, 0, -10}, isStatic);
    auto& aside = add("far aside", {60, 0, 10}, isStatic);  // outside the 60° view
    auto& edge = add("edge", {0, 0, 0.5f}, isStatic);       // straddles the near plane
    auto& far = add("beyond draw distance", {0, 0, 520}, isStatic);
    auto& layered = add("hidden layer", {1, 0, 12}, isStatic);
    layered.object().setLayer(5);
    camera->cullingMask = ~(1 << 5);
    auto& off = add("disabled", {0, 1, 12}, isStatic);
    off.setEnabled(false);
    auto& parent = scene->createObject("inactive parent");
    auto& child = add("child", {-1, 0, 12}, isStatic);
    child.transform().setParent(&parent.transform());
    parent.setActive(false);
    render();
    EXPECT_TRUE(ahead.isVisible());
    EXPECT_TRUE(edge.isVisible());
    EXPECT_FALSE(behind.isVisible());
    EXPECT_FALSE(aside.isVisible());
    EXPECT_FALSE(far.isVisible());
    EXPECT_FALSE(layered.isVisible());
    EXPECT_FALSE(off.isVisible());
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(renderer.stats().visibleRenderers, 2);

    // Turning the camera round swaps what it sees; the camera's far clip also limits.
    camera->transform().setEulerAngles({0, 180, 0});
    render();
    EXPECT_FALSE(ahead.isVisible());
    EXPECT_TRUE(behind.isVisible());
    camera->transform().setEulerAngles({0, 0, 0});
    camera->farClip = 5.f;
    render();
    EXPECT_FALSE(ahead.isVisible());
    camera->farClip = 1000.f;
    // Without any enabled camera nothing is visible.
    camera->setEnabled(false);
    render();
    EXPECT_FALSE(ahead.isVisible());
    camera->setEnabled(true);
  }
}

// A rotated, scaled object is tested with its whole rotated box.
TEST_F(Visibility, RotatedAndScaledBoundsAndASecondCamera) {
  auto& wide = add("long wall", {40, 0, 20});
  wide.transform().setLocalScale({1, 1, 80});
  wide.transform().setEulerAngles({0, 90, 0});  // now 80 long along X, reaching into view
  auto& side = add("only the second camera", {0, 0, -20});
  auto& back = scene->createObject("Back camera");
  back.transform().setEulerAngles({0, 180, 0});
  back.addComponent<engine::Camera>().depth = 1;
  render();
  EXPECT_TRUE(wide.isVisible());
  EXPECT_TRUE(side.isVisible());
  EXPECT_EQ(renderer.stats().cameras, 2);
}

TEST_F(Visibility, MainCameraAndScreenProjection) {
  auto& other = scene->createObject("Other").addComponent<engine::Camera>();
  other.depth = -1;
  EXPECT_EQ(engine::Camera::mainCamera(*scene), &other);  // none marked: lowest depth
  camera->isMain = true;
  EXPECT_EQ(engine::Camera::mainCamera(*scene), camera);
  camera->setEnabled(false);
  EXPECT_EQ(engine::Camera::mainCamera(*scene), &other);

  // Left-handed: a point ahead and to the right lands right of centre, above lands higher.
  const Vec3 centre = camera->worldToScreen({0, 0, 10}, 200, 100);
  EXPECT_NEAR(centre.x, 100, 1e-3);
  EXPECT_NEAR(centre.y, 50, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  EXPECT_GT(camera->worldToScreen({1, 0, 10}, 200, 100).x, 100);
  EXPECT_LT(camera->worldToScreen({0, 1, 10}, 200, 100).y, 50);
  EXPECT_LT(camera->worldToScreen({0, 0, -10}, 200, 100).z, 0);
}

// City meshes are made in world coordinates on objects left at the origin: the
// batch cell must follow the geometry, or the whole city becomes one batch that
// no camera can cull.
TEST_F(Visibility, StaticBatchCellsFollowTheGeometryNotTheOrigin) {
  auto meshAt = [](Vec3 centre) {
    auto m = engine::Mesh::box();
    for (Vec3& p : m->positions) p += centre;
    m->changed();
    return m;
  };
  auto& near = add("near block", {0, 0, 0}, true);
  near.mesh = meshAt({0, 0, 20});
  auto& far = add("far block", {0, 0, 0}, true);
  far.mesh = meshAt({0, 0, 2000});
  render();
  EXPECT_EQ(renderer.stats().staticBatches, 2);
  EXPECT_TRUE(near.isVisible());
  EXPECT_FALSE(far.isVisible());

  // Headless frames keep the batches while the set of statics stays; a change
  // of that set is seen on the next frame.
  render();
  EXPECT_EQ(renderer.stats().staticBatches, 2);
  EXPECT_TRUE(near.isVisible());
  near.object().setActive(false);
  render();
  EXPECT_EQ(renderer.stats().staticBatches, 1);
  EXPECT_FALSE(near.isVisible());
  near.object().setActive(true);
  auto& beside = add("beside", {0, 0, 0}, true);
  beside.mesh = meshAt({3, 0, 20});
  render();
  EXPECT_EQ(renderer.stats().staticBatches, 2);
  EXPECT_TRUE(near.isVisible());
  EXPECT_TRUE(beside.isVisible());
}

// The renderer keeps its list of live renderers from frame to frame: each change
// made after a renderer was seen must take effect on the next frame, and a
// destroyed one must neither stay seen nor be touched once freed.
TEST_F(Visibility, ChangesAfterARendererWasSeenShowOnTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(engine::MeshRenderer&)> change, undo;
  };
  std::shared_ptr<engine::Mesh> keptMesh;
  std::vector<std::shared_ptr<engine::Material>> keptMaterials;
  const Case cases[] = {
      {"disabled", [](auto& r) { r.setEnabled(false); }, [](auto& r) { r.setEnabled(true); }},
      {"object inactive", [](auto& r) { r.object().setActive(false); }, [](auto& r) { r.object().setActive(true); }},
      {"parent inactive", [](auto& r) { r.transform().parent()->object().setActive(false); },
       [](auto& r) { r.transform().parent()->object().setActive(true); }},
      {"moved under an inactive object",
       [&](auto& r) {
         auto& off = scene->createObject("off");
         off.setActive(false);
         r.transform().setParent(&off.transform());
       },
       [](auto& r) { r.transform().setParent(nullptr); }},
      {"mesh taken", [&](auto& r) { keptMesh = std::exchange(r.mesh, nullptr); }, [&](auto& r) { r.mesh = keptMesh; }},
      {"materials taken", [&](auto& r) { keptMaterials = std::exchange(r.materials, {}); },
       [&](auto& r) { r.materials = keptMaterials; }},
  };
  for (bool isStatic : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(isStatic ? "static, " : "moving, ") + c.what);
      SetUp();
      auto& parent = scene->createObject("parent");
      auto& r = add("ahead", {0, 0, 10}, isStatic);
      r.transform().setParent(&parent.transform());
      auto& other = add("other", {1, 0, 10}, isStatic);
      render();
      ASSERT_TRUE(r.isVisible());
      c.change(r);
      render();
      EXPECT_FALSE(r.isVisible());
      EXPECT_TRUE(other.isVisible());
      c.undo(r);
      render();
      EXPECT_TRUE(r.isVisible());
    }

  // Destroyed during a frame: not seen by that frame's render, which comes before
  // the destruction is carried out; later frames do not look at the freed one.
  for (bool isStatic : {false, true}) {
    SetUp();
    auto& r = add("ahead", {0, 0, 10}, isStatic);
    auto& other = add("other", {1, 0, 10}, isStatic);
    render();
    scene->destroy(r.object());
    render();
    EXPECT_FALSE(r.isVisible());
    scene->flushDestroyed();
    render();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(renderer.stats().visibleRenderers, 1);
  }
}

// Without a GPU only watched renderers are tested: one nobody asked about is not
// marked, and asking watches it from the next frame on, moving or static.
TEST_F(Visibility, HeadlessFramesMarkOnlyWatchedRenderers) {
  for (bool isStatic : {false, true}) {
    SCOPED_TRACE(isStatic ? "static" : "moving");
    SetUp();
    auto& watched = add("watched", {0, 0, 10}, isStatic);
    auto& unasked = add("unasked", {1, 0, 10}, isStatic, false);
    render();
    EXPECT_TRUE(watched.isVisible());
    EXPECT_EQ(renderer.stats().visibleRenderers, 1);
    EXPECT_FALSE(unasked.isVisible());  // asking watches it
    render();
    EXPECT_TRUE(unasked.isVisible());
    EXPECT_EQ(renderer.stats().visibleRenderers, 2);
  }
}

// A camera that keeps its width: on a 4:3 screen a point at the 16:9 picture's
// side edge is still on screen at the same side, and a 16:9 or wider screen is as before.
TEST(CameraWidth, NarrowScreensSeeAsWideAsTheKeptAspect) {
  engine::Engine::get().reset();
  engine::Scene scene("camera");
  auto& cam = scene.createObject("Cam").addComponent<engine::Camera>();
  cam.fieldOfView = 40.f;
  cam.keepWidthAspect = 16.f / 9.f;
  const float halfWidth = std::tan(glm::radians(20.f)) * 16.f / 9.f;  // at 1 m, the 16:9 picture's half width
  const engine::Vec3 edge{halfWidth * 10.f * 0.99f, 0.f, 10.f};
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{2048, 1536}}) {
    const engine::Vec3 p = cam.worldToScreen(edge, w, h);
    EXPECT_NEAR(p.x, float(w) * (0.5f + 0.5f * 0.99f), 2.f) << w << "x" << h;
  }
  const engine::Mat4 wide = cam.projectionMatrix(2340.f / 1080.f);
  cam.keepWidthAspect = 0.f;
  EXPECT_EQ(wide, cam.projectionMatrix(2340.f / 1080.f)) << "a wider screen keeps its vertical angle";
  engine::Engine::get().reset();
}
