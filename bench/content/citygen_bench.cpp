// The city build (layout, then scene objects and geometry) against a floor:
// copying as many bytes as the written scene file holds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "content/city_scene.hpp"
#include "engine/engine.hpp"
#include "road/road_registration.hpp"

static void CityLayout(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(content::buildCityLayout());
}
BENCHMARK(CityLayout)->Unit(benchmark::kMillisecond);

static void CityLayoutAndScene(benchmark::State& st) {
  auto& eng = engine::Engine::get();
  eng.reset();
  engine::registerEngineComponents(eng.registry());
  registerRoadComponents(eng.registry());
  for (auto _ : st) {
    auto layout = content::buildCityLayout();
    engine::Scene scene("GameScene");
    auto city = content::buildCityScene(scene, layout);
    benchmark::DoNotOptimize(city.triangles);
  }
}
BENCHMARK(CityLayoutAndScene)->Unit(benchmark::kMillisecond);

// Floor: a plain copy of 14 MB, the size of the written scene file.
static void FloorCopySceneBytes(benchmark::State& st) {
  std::vector<char> a(14u << 20, 'x'), b(a.size());
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(a.size()));
}
BENCHMARK(FloorCopySceneBytes)->Unit(benchmark::kMillisecond);
