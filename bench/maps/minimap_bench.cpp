// The route minimap pass over a route the length of the city, against a plain
// copy of the texture's 4 MiB measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/engine.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"

namespace {

constexpr size_t kTextureBytes = 1024u * 1024u * 4u;

// A route sweeping the whole map east-west eight times, a waypoint every 4 m
// (as the city's lanes carry them), with a mission stop every 2 km.
DrawMiniMapTexture& buildScene() {
  auto& eng = engine::Engine::get();
  eng.reset();
  PathFinder::resetRouteState();
  eng.scenes().setActive(std::make_unique<engine::Scene>("bench"));
  engine::Scene& scene = *eng.activeScene();
  auto& lineObj = scene.createObject("RouteLine");
  lineObj.setTag("LineRenderer");
  auto& line = lineObj.addComponent<engine::LineRenderer>();
  auto& o = scene.createObject("MiniMap");
  auto& painter = o.addComponent<DrawMiniMapTexture>();
  painter.sourceImage = std::make_shared<engine::Texture>(1024, 1024, engine::Rgba8{200, 200, 190, 255});
  painter.stopIcon = std::make_shared<engine::Texture>(16, 16, engine::Rgba8{0, 0, 255, 255});
  painter.stopDoneIcon = std::make_shared<engine::Texture>(16, 16, engine::Rgba8{0, 200, 0, 255});
  painter.lineRenderer = &line;

  int id = 0;
  float metres = 0.f;
  Waypoint* last = nullptr;
  for (int row = 0; row < 8; ++row) {
    const float z = -2000.f + row * 500.f;
    for (float t = 0.f; t <= 4000.f; t += 4.f, metres += 4.f) {
      const float x = (row % 2 == 0) ? -2000.f + t : 2000.f - t;
      auto& wo = scene.createObject(Waypoint::nameForId(id++));
      wo.transform().setPosition({x, 0.f, z});
      auto& w = wo.addComponent<Waypoint>();
      if (static_cast<int>(metres) % 2000 == 0) {
        auto& so = scene.createObject("Stop");
        so.transform().setPosition({x, 0.f, z + 8.f});
        auto& s = so.addComponent<BusStop>();
        s.stopHere = (row % 2 == 0);
        s.stopDone = !s.stopHere;
        w.busStop = &so;
      }
      PathFinder::arrayOfPath.emplace_back(&w);
      last = &w;
    }
  }
  PathFinder::lastWaypoint = last;
  eng.frame(1.0 / 60.0);  // starts the painter and the waypoints
  return painter;
}

double memcpySeconds(std::vector<char>& dst, const std::vector<char>& src) {
  std::vector<double> runs;
  for (int i = 0; i < 64; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(dst.data(), src.data(), kTextureBytes);
    benchmark::ClobberMemory();
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

void BM_Memcpy4MiB(benchmark::State& state) {
  std::vector<char> src(kTextureBytes, 1), dst(kTextureBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kTextureBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextureBytes);
}
BENCHMARK(BM_Memcpy4MiB)->Unit(benchmark::kMicrosecond);

void BM_MinimapPass(benchmark::State& state) {
  DrawMiniMapTexture& painter = buildScene();
  std::vector<char> src(kTextureBytes, 1), dst(kTextureBytes);
  memcpySeconds(dst, src);  // warm both buffers
  // The floor is timed between passes, so both see the same machine load.
  double total = 0.0, floor = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    painter.DrawWaypoints();  // repaint, icons, 3D line and the upload mark
    benchmark::DoNotOptimize(painter.texture->data().data());
    benchmark::ClobberMemory();
    auto t1 = std::chrono::steady_clock::now();
    total += std::chrono::duration<double>(t1 - t0).count();
    state.PauseTiming();
    t0 = std::chrono::steady_clock::now();
    std::memcpy(dst.data(), src.data(), kTextureBytes);
    benchmark::ClobberMemory();
    t1 = std::chrono::steady_clock::now();
    floor += std::chrono::duration<double>(t1 - t0).count();
    state.ResumeTiming();
  }
  state.counters["waypoints"] = static_cast<double>(PathFinder::arrayOfPath.size());
  state.counters["x_memcpy"] = total / floor;
  engine::Engine::get().reset();
  PathFinder::resetRouteState();
}
BENCHMARK(BM_MinimapPass)->Unit(benchmark::kMicrosecond);

}  // namespace
