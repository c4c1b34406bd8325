// One offscreen 1280×720 frame of a city-sized scene, and texture upload against
// a plain copy of the same bytes.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "engine/platform/quality.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/lighting.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/transform.hpp"

namespace {
using Clock = std::chrono::steady_clock;

// Returns null when either the window or the renderer can't be made, and the error text is
// dropped, so callers must test the pointer.
std::unique_ptr<engine::GlRenderer> openRenderer(int w, int h) {
  // The last argument 0 keeps a video driver already set in the environment; offscreen is just the
  // default.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto win = engine::Window::open({"bench", w, h, false, false}, error);
  if (!win) return nullptr;
  auto r = engine::GlRenderer::create(std::move(win), error);
  if (r) r->setPacing(false);
  return r;
}

// Fills the scene with 10,000 boxes that share one mesh and draw on 200 separate materials, then
// adds the camera and the sun.
void buildCity(engine::Scene& s) {
  std::vector<std::shared_ptr<engine::Material>> mats;
  for (int i = 0; i < 200; ++i) {
    auto m = std::make_shared<engine::Material>();
    // Each channel runs from 0.3 to 0.9 with period 7, 5 or 3, so the colours repeat after 105
    // materials, though every material stays its own object.
    m->color = {0.3f + 0.6f * (i % 7) / 6.f, 0.3f + 0.6f * (i % 5) / 4.f, 0.3f + 0.6f * (i % 3) / 2.f, 1.f};
    mats.push_back(m);
  }
  auto box = engine::Mesh::box();
  for (int i = 0; i < 10000; ++i) {
    auto& o = s.createObject("Block");
    // Column and row of a 100 by 100 grid with 12 units between centres, running from -600 to 588
    // on both axes.
    const int gx = i % 100, gz = i / 100;
    // Heights are whole numbers from 4 to 26 and the same in every run: block 1 gives 7919 % 23 =
    // 7, so it is 11 high and its centre sits at 5.5.
    const float h = 4.f + float((i * 7919) % 23);
    o.transform().setPosition({gx * 12.f - 600.f, h * 0.5f, gz * 12.f - 600.f});
    o.transform().setLocalScale({8.f, h, 8.f});
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = box;
    r.materials = {mats[static_cast<size_t>(i) % mats.size()]};
    r.isStatic = true;
  }
  auto& cam = s.createObject("Camera");
  cam.transform().setPosition({-560.f, 25.f, -560.f});
  cam.transform().lookAt({0.f, 0.f, 0.f});
  cam.addComponent<engine::Camera>().isMain = true;
  s.createObject("Sun").transform().setEulerAngles({50, 30, 0});
  s.findObject("Sun")->addComponent<engine::DirectionalLight>();
  s.finishCreation();
}

// The 300 untextured, half-transparent quads form 30 columns and 10 rows, ending at x = 1196 and y
// = 296, so they don't overlap the picture that starts at y = 320.
engine::UiDrawList buildUi(const std::shared_ptr<engine::Texture>& big) {
  engine::UiDrawList ui;
  // Listed in the same corner order as the positions below; v is 1 at the smaller y.
  const engine::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 300; ++i) {
    const float x = float(i % 30) * 40.f, y = float(i / 30) * 30.f;
    const engine::Vec2 c[4] = {{x, y}, {x + 36, y}, {x + 36, y + 26}, {x, y + 26}};
    ui.addQuad(c, uv, {255, 255, 255, 160}, nullptr);
  }
  const engine::Vec2 c[4] = {{880, 320}, {1280, 320}, {1280, 720}, {880, 720}};  // the 1024² picture, scaled down
  ui.addQuad(c, uv, {255, 255, 255, 255}, big);
  return ui;
}
}  // namespace

static void BM_CityFrame(benchmark::State& state) {
  engine::Engine::get().reset();
  auto renderer = openRenderer(1280, 720);
  if (!renderer) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  // The benchmark argument is used directly as an index, so the table needs an entry for every
  // value registered below, up to 6.
  const int level = static_cast<int>(state.range(0));
  renderer->setQuality(engine::qualityLevels()[static_cast<size_t>(level)].render);
  engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("city"));
  engine::Scene& scene = *engine::Engine::get().activeScene();
  buildCity(scene);
  auto big = std::make_shared<engine::Texture>(1024, 1024, engine::Rgba8{200, 120, 60, 255});
  const engine::UiDrawList ui = buildUi(big);
  auto frame = [&] {
    renderer->render(scene);
    renderer->submitUi(ui);
    renderer->endFrame();
    // Waits until the GL commands are done; otherwise the clock could stop while the frame was
    // still being drawn.
    glFinish();
  };
  frame();  // builds the batches and uploads
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // With 200 sorted samples this is element 100, the upper of the two middle ones. The fixed
  // iteration count keeps the list from being empty.
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["goal_ms"] = 16.7;
  // The counters from here on describe the last frame rendered, not a sum over the run.
  state.counters["draws"] = renderer->stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(renderer->stats().triangles);
  state.counters["visible"] = renderer->stats().visibleRenderers;
  // Ends the scene while the renderer still exists; the scene reference must not be used after
  // this.
  engine::Engine::get().scenes().clear();
}
BENCHMARK(BM_CityFrame)->Arg(0)->Arg(2)->Arg(4)->Arg(6)->Iterations(200)->Unit(benchmark::kMillisecond);

// Full 1024×1024 RGBA upload; the floor is a memcpy of the same 4 MiB in the same loop.
static void BM_TextureUploadVsCopy(benchmark::State& state) {
  // A tiny window is enough, since nothing is drawn and just the GL context is needed.
  auto renderer = openRenderer(64, 64);
  if (!renderer) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  // Declared after the renderer, so it is destroyed first.
  engine::GlResources res;
  engine::Texture tex(1024, 1024, {10, 20, 30, 255});
  std::vector<engine::Rgba8> dst(tex.data().size());
  // The first bind happens before timing starts, which keeps the texture's initial setup out of
  // the averages.
  res.bindTexture(tex);
  double upload = 0, copy = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // The pixel write and apply() are timed together with the bind, so upload_ms covers the whole
    // path from changed pixel to finished GL work.
    tex.setPixel(0, 0, engine::Rgba8{static_cast<uint8_t>(state.iterations()), 0, 0, 255});
    tex.apply();
    res.bindTexture(tex);
    glFinish();
    auto t1 = Clock::now();
    std::memcpy(dst.data(), tex.data().data(), dst.size() * sizeof(engine::Rgba8));
    // These two calls stop the compiler from removing a copy whose result is never read.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    upload += std::chrono::duration<double, std::milli>(t1 - t0).count();
    copy += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["upload_ms"] = upload / n;
  state.counters["memcpy_ms"] = copy / n;
  state.counters["ratio"] = copy > 0 ? upload / copy : 0;
}
BENCHMARK(BM_TextureUploadVsCopy)->Iterations(200)->Unit(benchmark::kMillisecond);
