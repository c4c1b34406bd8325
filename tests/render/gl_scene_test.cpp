// Pictures of small known scenes through the offscreen GL renderer.
#include <vector>

#include "engine/render/lighting.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/transform.hpp"
#include "tests/render/gl_fixture.hpp"

using engine::Rgba8;
using engine::Vec3;

namespace {
const Rgba8 kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kYellow{255, 255, 0, 255};
}

// Left-handed: +X shows on the right, +Y at the top, +Z ahead of the camera.
TEST_F(GlFixture, BoxesAppearWhereTheLeftHandedWorldPutsThem) {
  addCamera();
  addBox({0, 0, 5}, flat({1, 0, 0, 1}));
  addBox({2.5f, 0, 6}, flat({0, 1, 0, 1}));
  addBox({0, 2, 6}, flat({1, 1, 0, 1}), {0.8f, 0.8f, 0.8f});
  addBox({0, 0, -5}, flat({1, 1, 1, 1}));  // behind: never drawn
  auto shot = frame();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), kRed));
  EXPECT_TRUE(near(at(*shot, kW / 2 + 45, kH / 2), kGreen));
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2 - 38), kYellow));
  EXPECT_TRUE(near(at(*shot, 3, 3), kBlue));
  EXPECT_TRUE(near(at(*shot, kW / 2 - 45, kH / 2), kBlue));  // nothing on the left
}

// Back faces are culled: from inside a box nothing of it shows, from outside
// its front does; a mirrored box keeps its front faces.
TEST_F(GlFixture, WindingAndCullingHoldForPlainAndMirroredPoses) {
  addCamera();
  auto& inside = addBox({0, 0, 0}, flat({1, 0, 0, 1}), {4, 4, 4});
  auto shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), kBlue)) << "back faces drawn";
  inside.setEnabled(false);
  addBox({0, 0, 5}, flat({0, 1, 0, 1}), {-1, 1, 1});
  shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), kGreen)) << "mirrored box lost its front";
}

TEST_F(GlFixture, LightingShadesFacesAndEmissionLightsThem) {
  addCamera();
  auto& sun = scene->createObject("Sun");
  sun.transform().lookAt({0, -1, 1});  // shines down and ahead: lights tops and the side facing us
  sun.addComponent<engine::DirectionalLight>().color = {1, 1, 1, 1};
  auto& env = scene->createObject("Env").addComponent<engine::SceneLighting>();
  env.ambientColor = {0.2f, 0.2f, 0.2f, 1};
  env.fog = false;
  auto grey = std::make_shared<engine::Material>();
  grey->color = {0.5f, 0.5f, 0.5f, 1};
  auto lamp = grey->clone();
  lamp->emission = {0.5f, 0.f, 0.f, 1};
  addBox({-1.2f, 0, 5}, grey);
  addBox({1.2f, 0, 5}, lamp);
  auto shot = frame();
  const Rgba8 lit = at(*shot, kW / 2 - 28, kH / 2);
  // Facing the camera (-Z) the box gets ambient + sun·cos45°: 0.5 × (0.2 + 0.707) ≈ 0.45.
  EXPECT_TRUE(near(lit, Rgba8{116, 116, 116, 255}, 8));
  const Rgba8 glowing = at(*shot, kW / 2 + 28, kH / 2);
  EXPECT_TRUE(near(glowing, Rgba8{243, 116, 116, 255}, 8));
}

TEST_F(GlFixture, TexturedQuadShowsTexelsAndPixelWritesAfterApply) {
  addCamera();
  auto tex = std::make_shared<engine::Texture>(2, 2);
  tex->filterLinear = false;
  tex->setPixel(0, 0, kRed);    // bottom-left
  tex->setPixel(1, 0, kGreen);  // bottom-right
  tex->setPixel(0, 1, kYellow);
  tex->setPixel(1, 1, Rgba8{255, 255, 255, 255});
  tex->apply();
  auto m = flat({1, 1, 1, 1});
  m->texture = tex;
  auto& o = scene->createObject("Quad");
  o.transform().setPosition({0, 0, 2});
  o.transform().setLocalScale({4, 4, 1});
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = engine::Mesh::quad();
  r.materials = {m};
  auto shot = frame();
  const int l = kW / 2 - 20, rt = kW / 2 + 20, top = kH / 2 - 20, bottom = kH / 2 + 20;
  EXPECT_TRUE(near(at(*shot, l, bottom), kRed));
  EXPECT_TRUE(near(at(*shot, rt, bottom), kGreen));
  EXPECT_TRUE(near(at(*shot, l, top), kYellow));

  tex->setPixel(0, 0, kBlue);
  shot = frame();
  EXPECT_TRUE(near(at(*shot, l, bottom), kRed)) << "a write shows only once applied";
  tex->applyRect(0, 0, 1, 1);
  shot = frame();
  EXPECT_TRUE(near(at(*shot, l, bottom), kBlue));
  EXPECT_TRUE(near(at(*shot, rt, bottom), kGreen));
}

TEST_F(GlFixture, LineRendererDrawsItsWorldPolyline) {
  addCamera();
  auto& o = scene->createObject("Route");
  auto& line = o.addComponent<engine::LineRenderer>();
  line.setPositionCount(3);
  line.setPosition(0, {-10, 0, 10});
  line.setPosition(1, {0, 0, 10});
  line.setPosition(2, {0, 10, 10});  // turns upwards at the centre
  line.width = 0.6f;
  line.color = {1, 1, 0, 1};
  auto shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 4, kH / 2), kYellow));
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 4), kYellow));
  EXPECT_TRUE(near(at(*shot, kW * 3 / 4, kH / 2), kBlue));  // nothing right of the turn
  EXPECT_TRUE(near(at(*shot, kW / 4, kH / 4), kBlue));
}

TEST_F(GlFixture, UiDrawListDrawsOverTheCamerasWithClipping) {
  addCamera();
  addBox({0, 0, 5}, flat({1, 0, 0, 1}));
  engine::UiDrawList ui;
  const engine::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const engine::Vec2 a[4] = {{80, 50}, {95, 50}, {95, 70}, {80, 70}};  // over the box's right half
  ui.addQuad(a, uv, Rgba8{0, 255, 0, 255}, nullptr);
  const engine::Vec2 b[4] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
  ui.addQuad(b, uv, Rgba8{255, 255, 0, 255}, nullptr, engine::UiClip{0, 0, 20, 20});  // left half only
  const engine::Vec2 c[4] = {{100, 100}, {120, 100}, {120, 110}, {100, 110}};
  ui.addQuad(c, uv, Rgba8{255, 255, 255, 128}, nullptr);  // half transparent over blue
  auto shot = frame(&ui);
  EXPECT_TRUE(near(at(*shot, 88, 60), kGreen));
  EXPECT_TRUE(near(at(*shot, 75, 60), kRed));
  EXPECT_TRUE(near(at(*shot, 10, 10), kYellow));
  EXPECT_TRUE(near(at(*shot, 30, 10), kBlue)) << "clip rectangle ignored";
  EXPECT_TRUE(near(at(*shot, 110, 105), Rgba8{128, 128, 255, 255}, 4));
  // Lists are per frame: the next frame without one shows none.
  shot = frame();
  EXPECT_TRUE(near(at(*shot, 10, 10), kBlue));
}

// A later (deeper) camera draws over the earlier picture in its own viewport.
TEST_F(GlFixture, CamerasDrawByDepthWithViewportsAndLayers) {
  auto& overlay = addCamera({0, 0, 0}, {0, 1, 0, 1});
  overlay.depth = 5;
  overlay.viewport = {0.5f, 0, 0.5f, 1};  // right half
  overlay.cullingMask = 1 << 3;           // layer 3 only
  auto& main = addCamera();
  main.depth = 0;
  main.cullingMask = ~(1 << 3);
  addBox({0, 0, 5}, flat({1, 0, 0, 1})).object().setLayer(3);
  auto shot = frame();
  EXPECT_TRUE(near(at(*shot, 20, kH / 2), kBlue));
  EXPECT_TRUE(near(at(*shot, kW - 5, 5), kGreen));
  EXPECT_TRUE(near(at(*shot, kW * 3 / 4, kH / 2), kRed));  // the box, seen by the overlay camera only
  EXPECT_TRUE(near(at(*shot, kW / 2 - 3, kH / 2), kBlue));
}

TEST_F(GlFixture, TransparentMaterialBlendsOverWhatIsBehind) {
  addCamera();
  addBox({0, 0, 8}, flat({1, 0, 0, 1}), {6, 6, 1});
  auto glass = flat({1, 1, 1, 0.5f});
  glass->transparent = true;
  addBox({0, 0, 4}, glass);
  auto shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), Rgba8{255, 128, 128, 255}, 4));
  glass->setColor("_Color", {0, 0, 0, 0.5f});  // the named colour drives the same surface
  shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), Rgba8{128, 0, 0, 255}, 4));
}

// Multisampling and a lower render scale go through the resolve path and still
// give the same picture at the centre of large areas.
TEST_F(GlFixture, QualityPathsKeepThePicture) {
  addCamera();
  addBox({0, 0, 5}, flat({1, 0, 0, 1}));
  for (engine::RenderQuality q : {engine::RenderQuality{1.f, 4, 1000.f}, engine::RenderQuality{0.5f, 4, 1000.f},
                                  engine::RenderQuality{0.5f, 0, 1000.f}}) {
    renderer->setQuality(q);
    auto shot = frame();
    ASSERT_EQ(shot->width(), kW);
    EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), kRed)) << q.renderScale << " " << q.msaaSamples;
    EXPECT_TRUE(near(at(*shot, 2, 2), kBlue));
  }
  renderer->setQuality({1.f, 0, 4.f});  // draw distance shorter than the box's distance
  auto shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), kBlue));
}

// Static renderers are merged; their colours come through, and a changed material shows.
TEST_F(GlFixture, StaticBatchesDrawTheirMembersAndFollowMaterialChanges) {
  addCamera({0, 0, -10});
  auto red = flat({1, 0, 0, 1}), green = flat({0, 1, 0, 1});
  for (int i = -4; i <= 4; ++i) {
    auto& r = addBox({i * 1.5f, 0, 5}, i < 0 ? red : green);
    r.isStatic = true;
  }
  auto shot = frame();
  EXPECT_LE(renderer->stats().staticBatches, 2);
  EXPECT_EQ(renderer->stats().visibleRenderers, 9);
  EXPECT_TRUE(near(at(*shot, kW / 2 - 30, kH / 2), kRed));
  EXPECT_TRUE(near(at(*shot, kW / 2 + 30, kH / 2), kGreen));
  red->color = {1, 1, 0, 1};
  shot = frame();
  EXPECT_EQ(renderer->stats().batchRebuilds, 1);
  EXPECT_TRUE(near(at(*shot, kW / 2 - 30, kH / 2), kYellow));
  shot = frame();
  EXPECT_EQ(renderer->stats().batchRebuilds, 0);  // nothing changed: nothing rebuilt
}

// Small moving boxes of one texture share a draw and keep their own colours,
// mirrored poses and movements; a transparent one is drawn on its own.
TEST_F(GlFixture, SmallMovingMeshesShareADrawAndKeepTheirLooks) {
  addCamera({0, 0, -10});
  auto red = flat({1, 0, 0, 1}), green = flat({0, 1, 0, 1});
  std::vector<engine::MeshRenderer*> boxes;
  for (int i = -4; i <= 4; ++i) boxes.push_back(&addBox({i * 1.5f, 0, 5}, i < 0 ? red : green, {i == 4 ? -1.f : 1.f, 1, 1}));
  auto glass = flat({1, 1, 1, 0.5f});
  glass->transparent = true;
  addBox({0, 3, 5}, glass);
  auto shot = frame();
  ASSERT_TRUE(shot);
  EXPECT_LE(renderer->stats().drawCalls, 3) << "nine boxes merged, the glass alone";
  EXPECT_EQ(renderer->stats().visibleRenderers, 10);
  EXPECT_TRUE(near(at(*shot, kW / 2 - 30, kH / 2), kRed));
  EXPECT_TRUE(near(at(*shot, kW / 2 + 30, kH / 2), kGreen));
  // About 6.9 pixels a metre at the boxes' distance.
  EXPECT_TRUE(near(at(*shot, kW / 2 - 42, kH / 2), kRed));
  boxes[0]->transform().setPosition({-6.f, -3.f, 5});  // moves down out of the row
  red->color = {1, 1, 0, 1};
  shot = frame();
  EXPECT_TRUE(near(at(*shot, kW / 2 - 30, kH / 2), kYellow)) << "a material change shows at once";
  EXPECT_TRUE(near(at(*shot, kW / 2 + 30, kH / 2), kGreen));
  EXPECT_TRUE(near(at(*shot, kW / 2 - 42, kH / 2), kBlue)) << "the moved box left its place";
  EXPECT_TRUE(near(at(*shot, kW / 2 - 42, kH / 2 + 21), kYellow)) << "and shows at its new one";
}

// A scene readied before it shows (batches merged, meshes uploaded) draws the
// same first picture and has nothing left to merge; readying stops at its deadline.
TEST_F(GlFixture, ReadiedSceneDrawsItsFirstFrameWithNothingLeftToMerge) {
  addCamera({0, 0, -10});
  auto red = flat({1, 0, 0, 1}), green = flat({0, 1, 0, 1});
  for (int i = -4; i <= 4; ++i) addBox({i * 1.5f, 0, 5}, i < 0 ? red : green).isStatic = true;
  addBox({0, 1.5f, 5}, green);  // drawn on its own
  const auto now = std::chrono::steady_clock::now();
  EXPECT_FALSE(renderer->prepareScene(*scene, now - std::chrono::seconds(1)));
  EXPECT_TRUE(renderer->prepareScene(*scene, now + std::chrono::seconds(60)));
  auto shot = frame();
  EXPECT_EQ(renderer->stats().batchRebuilds, 0);
  EXPECT_EQ(renderer->stats().visibleRenderers, 10);
  EXPECT_TRUE(near(at(*shot, kW / 2 - 30, kH / 2), kRed));
  EXPECT_TRUE(near(at(*shot, kW / 2 + 30, kH / 2), kGreen));
  EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2 - 13), kGreen));
  // A material changed after readying still shows.
  red->color = {1, 1, 0, 1};
  shot = frame();
  EXPECT_EQ(renderer->stats().batchRebuilds, 1);
  EXPECT_TRUE(near(at(*shot, kW / 2 - 30, kH / 2), kYellow));
}

// Headless runs make only the frustum tests behind the seen marks: they must mark
// what a drawn frame of the same scene marks, camera by camera and viewport by viewport.
TEST_F(GlFixture, AFrameWithoutAGpuMarksWhatADrawnFrameMarks) {
  auto& left = addCamera({0, 0, -10});
  left.viewport = {0, 0, 0.5f, 1};
  auto& back = addCamera({0, 0, 30});
  back.transform().setEulerAngles({0, 180, 0});
  back.viewport = {0.5f, 0, 0.5f, 1};
  back.depth = 1;
  back.cullingMask = ~(1 << 3);
  auto red = flat({1, 0, 0, 1});
  auto glass = flat({1, 1, 1, 0.5f});
  glass->transparent = true;
  std::vector<engine::MeshRenderer*> all;
  for (int i = -12; i <= 12; ++i)
    for (int k = 0; k < 3; ++k) {
      auto& r = addBox({i * 2.f, float(k) * 1.5f - 1.5f, float(i * i) * 0.3f - 5.f}, k == 2 ? glass : red);
      r.isStatic = (i + k) % 2 == 0;
      if (i % 5 == 0) r.object().setLayer(3);
      all.push_back(&r);
    }
  std::vector<bool> drawn;
  frame();
  for (auto* r : all) drawn.push_back(r->isVisible());  // asking watches each one
  const int seenDrawn = renderer->stats().visibleRenderers;
  ASSERT_GT(seenDrawn, 5);
  ASSERT_LT(seenDrawn, int(all.size()) - 5);

  for (auto* r : all) r->setVisible(false);  // the marks of the other renderer
  engine::NullRenderer headless{kW, kH};
  headless.setQuality(renderer->quality());
  headless.render(*scene);
  headless.endFrame();
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->isVisible(), drawn[i]) << "box " << i;
  EXPECT_EQ(headless.stats().visibleRenderers, seenDrawn);
}

TEST_F(GlFixture, ScreenshotWritesThePicture) {
  addCamera();
  addBox({0, 0, 5}, flat({1, 0, 0, 1}));
  frame();
  const std::string path = ::testing::TempDir() + "/shot.png";
  ASSERT_TRUE(renderer->saveScreenshot(path));
  auto back = engine::Texture::loadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), kW);
  EXPECT_TRUE(near(at(*back, kW / 2, kH / 2), kRed));
}

// The sky clear is a gradient from the horizon colour up to the top colour, every frame.
TEST_F(GlFixture, SkyClearDrawsTheGradient) {
  auto& cam = addCamera();
  cam.clearMode = engine::ClearMode::sky;
  cam.transform().setEulerAngles({-30, 0, 0});  // looking up a little
  auto& env = scene->createObject("Env").addComponent<engine::SceneLighting>();
  env.skyTopColor = {0, 0, 1, 1};
  env.skyHorizonColor = {1, 1, 1, 1};
  // The sky goes in after the opaque things, so it must stay behind them; a near
  // box added after a far one must still cover it.
  addBox({0, 5.77f, 10}, flat({0, 1, 0, 1}), {3, 3, 3});  // on the view axis, 11.5 m out
  addBox({0, 2.88f, 5}, flat({1, 0, 0, 1}), {0.5f, 0.5f, 0.5f});
  for (int i = 0; i < 2; ++i) {  // the second frame starts from the first one's state
    auto shot = frame();
    const Rgba8 top = at(*shot, kW / 2, 2), bottom = at(*shot, kW / 2, kH - 2);
    EXPECT_TRUE(near(top, kBlue, 10));
    EXPECT_GT(bottom.r, top.r + 60);
    EXPECT_TRUE(near(at(*shot, kW / 2, kH / 2), kRed)) << "near box hidden";
    EXPECT_TRUE(near(at(*shot, kW / 2 + 9, kH / 2), kGreen)) << "far box lost to the sky";
  }
}

// The context is the one asked for: the same tests run again on OpenGL ES 3.0.
TEST_F(GlFixture, ContextIsTheDialectAskedFor) {
  const char* asked = std::getenv("STOPLINE_GL");
  const bool es = asked && std::string(asked) == "es";
  EXPECT_EQ(renderer->gpuInfo().es, es) << renderer->gpuInfo().version;
  EXPECT_EQ(renderer->gpuInfo().version.rfind("OpenGL ES", 0) == 0, es) << renderer->gpuInfo().version;
}
