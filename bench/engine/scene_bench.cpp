// The size of the city: 20,000 objects with 3 components each. Each case runs
// beside its floor, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"

using namespace engine;

namespace {

constexpr int kObjects = 20000;
// Must divide kObjects evenly: 20000 / 100 makes 200 groups. With a remainder the document would
// hold fewer objects than the floor built in code.
constexpr int kPerGroup = 100;  // the city is groups of objects under a parent

// The `next` reference makes the build link objects to each other, which plain values such as
// `speed` would not exercise.
struct Motion : Component {
  float speed = 0.f;
  Ref<SceneObject> next;
};
struct Label : Component {
  std::string text;
};
struct Count : Component {
  int value = 0;
  void onFrame() override {}  // empty on purpose: the frame's own cost is measured
};

// Several benchmarks in one process call this, and the static flag keeps the types from being
// registered twice in the shared engine registry.
void registerTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Engine::get().registry();
  registerEngineComponents(r);
  r.type<Motion>("Motion").field("speed", &Motion::speed).field("next", &Motion::next);
  r.type<Label>("Label").field("text", &Label::text);
  r.type<Count>("Count").field("value", &Count::value);
}

// Groups of 100: a parent object followed by its 99 children.
const SceneDocument& cityDocument() {
  // Made on the first call and kept, so the cost of composing the JSON falls before the timed loop
  // and not into it.
  static const SceneDocument doc = [] {
    Json objects = Json::array();
    int id = 1;
    for (int g = 0; g < kObjects / kPerGroup; ++g) {
      Json children = Json::array();
      Json group;
      for (int i = 0; i < kPerGroup; ++i, ++id) {
        // The `next` ids form a ring: object 1 points to 2, and 20000 % 20000 + 1 leads the last
        // back to 1. Most links point forward, to an object that comes later in the document.
        Json o{{"id", id},
               {"name", "Object_" + std::to_string(id)},
               {"position", {id * 0.5, 0.0, g * 2.0}},
               {"components",
                {{{"type", "Motion"}, {"fields", {{"speed", 1.5}, {"next", {{"object", id % kObjects + 1}}}}}},
                 {{"type", "Label"}, {"fields", {{"text", "stop"}}}},
                 {{"type", "Count"}, {"fields", {{"value", id}}}}}}};
        // The first object of a group is held back as the parent and gets its children after the
        // inner loop. Group 0 is therefore id 1 with children 2 to 100.
        if (i == 0) group = std::move(o);
        else children.push_back(std::move(o));
      }
      group["children"] = std::move(children);
      objects.push_back(std::move(group));
    }
    return SceneDocument{"city", Json{{"format", kSceneFormat}, {"objects", std::move(objects)}}};
  }();
  return doc;
}

void BM_InstantiateCityFromDocument(benchmark::State& state) {
  registerTypes();
  const SceneDocument& doc = cityDocument();
  for (auto _ : state) {
    auto scene = std::make_unique<Scene>("city");
    scene->setBuilding(true);
    buildScene(*scene, doc);
    scene->setBuilding(false);
    scene->finishCreation();
    benchmark::DoNotOptimize(scene->objects().size());
    // Tearing down the scene is kept off the clock. Without the explicit reset it would be
    // destroyed at the end of the iteration, with the timer running.
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_InstantiateCityFromDocument)->Unit(benchmark::kMillisecond);

// Floor: the same objects and components made directly in code.
void BM_FloorCityBuiltInCode(benchmark::State& state) {
  registerTypes();
  for (auto _ : state) {
    auto scene = std::make_unique<Scene>("city");
    scene->setBuilding(true);
    std::vector<SceneObject*> objs;
    objs.reserve(kObjects);
    SceneObject* group = nullptr;
    for (int id = 1; id <= kObjects; ++id) {
      // True for ids 1, 101, 201 and so on. Such an object gets no parent and becomes `group`, so
      // the pointer is set before a child uses it.
      const bool first = (id - 1) % kPerGroup == 0;
      SceneObject& o = scene->createObject("Object_" + std::to_string(id), first ? nullptr : &group->transform());
      if (first) group = &o;
      o.transform().setLocalPosition({id * 0.5f, 0.f, 0.f});
      o.addComponent<Motion>().speed = 1.5f;
      o.addComponent<Label>().text = "stop";
      o.addComponent<Count>().value = id;
      objs.push_back(&o);
    }
    // Links need a second pass, because an object's successor does not exist yet while the object
    // is being made. The remainder closes the ring: index 19999 points to index 0.
    for (int i = 0; i < kObjects; ++i) objs[static_cast<size_t>(i)]->component<Motion>()->next = objs[static_cast<size_t>((i + 1) % kObjects)];
    scene->setBuilding(false);
    scene->finishCreation();
    benchmark::DoNotOptimize(scene->objects().size());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FloorCityBuiltInCode)->Unit(benchmark::kMillisecond);

// Floor: plain allocation of the same number of objects and components.
struct PlainPart {
  virtual ~PlainPart() = default;
  float value = 0.f;
};
struct PlainObject {
  std::string name;
  float pose[10] = {};
  std::vector<std::unique_ptr<PlainPart>> parts;
};
// Each object costs one allocation for itself and one for each of its three parts, 80,000 in all,
// besides what the strings and the part lists take. It shows what the memory work alone costs,
// without scene, transforms or registry.
void BM_FloorPlainAllocation(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<PlainObject>> objs;
    objs.reserve(kObjects);
    for (int id = 1; id <= kObjects; ++id) {
      auto o = std::make_unique<PlainObject>();
      o->name = "Object_" + std::to_string(id);
      for (int c = 0; c < 3; ++c) o->parts.push_back(std::make_unique<PlainPart>());
      objs.push_back(std::move(o));
    }
    benchmark::DoNotOptimize(objs.data());
    state.PauseTiming();
    objs.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FloorPlainAllocation)->Unit(benchmark::kMillisecond);

// The city's text, read as the game reads a scene file (by several threads
// where the host has them), and its first pass alone, the bracket scan;
// beside their floor, a plain copy of the text.
const std::string& cityText() {
  static const std::string text = cityDocument().json.dump();
  return text;
}

void BM_ReadCityText(benchmark::State& state) {
  const std::string& text = cityText();
  for (auto _ : state) {
    SceneDocument doc = parseSceneText(text, "city.json");
    benchmark::DoNotOptimize(doc.json.size());
    state.PauseTiming();
    doc = {};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadCityText)->Unit(benchmark::kMillisecond);

void BM_ScanCityTextBrackets(benchmark::State& state) {
  const std::string& text = cityText();
  std::vector<uint32_t> close, next;
  for (auto _ : state) benchmark::DoNotOptimize(scanContainers(text, 64, close, next));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ScanCityTextBrackets)->Unit(benchmark::kMillisecond);

void BM_FloorCopyCityText(benchmark::State& state) {
  const std::string& text = cityText();
  std::string copy(text.size(), ' ');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FloorCopyCityText)->Unit(benchmark::kMillisecond);

void BM_FrameOfEmptyHooks(benchmark::State& state) {
  registerTypes();
  Scene scene("frame");
  for (int i = 0; i < kObjects; ++i) scene.createObject("O").addComponent<Count>();
  // The starts run once ahead of the loop, so that the timed frames hold only the recurring work.
  scene.runStarts();
  for (auto _ : state) {
    scene.runFrame();
    benchmark::ClobberMemory();
  }
  state.counters["components"] = kObjects;
}
BENCHMARK(BM_FrameOfEmptyHooks)->Unit(benchmark::kMicrosecond);

// Floor: a plain loop of as many virtual calls.
void BM_FloorVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Component>> comps;
  // `comps` owns the objects, while the loop walks this flat list of pointers.
  std::vector<Component*> ptrs;
  for (int i = 0; i < kObjects; ++i) {
    comps.push_back(std::make_unique<Count>());
    ptrs.push_back(comps.back().get());
  }
  for (auto _ : state) {
    for (Component* c : ptrs) {
      // Hides the pointer's origin from the optimiser, which might otherwise see that each call
      // reaches an empty body and drop the loop.
      benchmark::DoNotOptimize(c);
      c->onFrame();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloorVirtualCalls)->Unit(benchmark::kMicrosecond);

// One parent with 11,000 children, the widest group the city has: tearing it down
// (the parent goes first, then every child) beside building it, its floor. Both are
// linear when removing a child from its parent takes constant time.
constexpr int kWide = 11000;
std::unique_ptr<Scene> wideScene() {
  auto scene = std::make_unique<Scene>("wide");
  SceneObject& parent = scene->createObject("Parent");
  for (int i = 0; i < kWide; ++i) scene->createObject("Child", &parent.transform());
  return scene;
}
void BM_TeardownOfAWideParent(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = wideScene();
    state.ResumeTiming();
    scene.reset();
  }
  state.counters["children"] = kWide;
}
BENCHMARK(BM_TeardownOfAWideParent)->Unit(benchmark::kMillisecond);

// The children go one by one, in the order they were made, while the parent stays.
void BM_RemovingEveryChildOfAWideParent(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = wideScene();
    Transform& parent = scene->objects().front()->transform();
    std::vector<Transform*> children(parent.children().begin(), parent.children().end());
    state.ResumeTiming();
    for (Transform* c : children) c->setParent(nullptr, false);
    benchmark::DoNotOptimize(parent.childCount());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemovingEveryChildOfAWideParent)->Unit(benchmark::kMillisecond);

void BM_FloorBuildingAWideParent(benchmark::State& state) {
  for (auto _ : state) {
    auto scene = wideScene();
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FloorBuildingAWideParent)->Unit(benchmark::kMillisecond);

}  // namespace
