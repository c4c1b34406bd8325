#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "tests/engine/scene_test_types.hpp"

using namespace engine;
using namespace scenetest;

namespace {

struct SceneManagerTest : ::testing::Test {
  TempDir dir;
  SceneManager* scenes = nullptr;
  std::vector<std::string> loaded;
  void SetUp() override {
    Engine::get().reset();
    hookLog().clear();
    registerTypes(Engine::get().registry());
    scenes = &Engine::get().scenes();
    scenes->addScene("Menu", [](Scene& s) { s.createObject("MenuRoot").addComponent<Part>(); });
    // Captures the fixture, so it must not be called after the fixture is gone; TearDown resets
    // the Engine while loaded still exists.
    scenes->addLoadedListener([this](Scene& s) { loaded.push_back(s.name()); });
  }
  void TearDown() override { Engine::get().reset(); }
  void frame() { Engine::get().frame(0.02); }
  // Frames until the load is done, as the loading screen would run them; the
  // worker's parse takes what wall time it takes.
  void runUntilDone(const LoadOperation& op, std::vector<float>* seen = nullptr) {
    // Bounds the wait by wall clock, so a load that gets stuck ends in a failed check instead of
    // hanging the run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!op.done() && std::chrono::steady_clock::now() < limit) {
      frame();
      // Sampled after the frame that finishes as well, so the last entry is the final progress.
      if (seen) seen->push_back(op.progress());
      if (!op.done()) {
        // Until the load is done the old scene must stay active. This helper therefore expects
        // Menu to be active when it is called.
        EXPECT_EQ(scenes->activeName(), "Menu");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  }

  // A city of `n` objects with a part each, every part referring to the next object.
  std::string writeCity(int n) {
    // A local scene that is never made active; only the saved file outlives this function.
    Scene s("city");
    std::vector<SceneObject*> objs;
    for (int i = 0; i < n; ++i) objs.push_back(&s.createObject("O" + std::to_string(i)));
    // Needs all objects to exist first, as each part points one ahead and the last wraps round:
    // for n = 3, O0 to O1, O1 to O2, O2 to O0.
    for (int i = 0; i < n; ++i) objs[static_cast<size_t>(i)]->addComponent<Part>().target = objs[static_cast<size_t>((i + 1) % n)];
    const std::string path = (dir.path / "City.json").string();
    std::string error;
    EXPECT_TRUE(saveSceneFile(s, path, &error)) << error;
    return path;
  }
};

}  // namespace

TEST_F(SceneManagerTest, LoadTakesEffectAtTheStartOfTheNextFrame) {
  scenes->addSceneFile("City", writeCity(3));
  ASSERT_TRUE(scenes->loadNow("Menu"));
  // True only means the request was accepted; Menu is still active until the next frame begins.
  EXPECT_TRUE(scenes->load("City"));
  EXPECT_EQ(scenes->activeName(), "Menu");
  // Drops the hooks of loading Menu, so entry 0 is the first event of the switch itself.
  hookLog().clear();
  frame();
  EXPECT_EQ(scenes->activeName(), "City");
  EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "City"}));
  // The old scene went before the new one was created, and the new parts
  // started in the same frame.
  ASSERT_GE(hookLog().size(), 2u);
  EXPECT_EQ(hookLog()[0], "MenuRoot.destroy");
  EXPECT_EQ(hookLog()[1], "O0.create");
  EXPECT_EQ(hookLog().back(), "O2.start");
}

TEST_F(SceneManagerTest, UnknownNamesAndBrokenFilesAreRefusedAndTheOldSceneStays) {
  ASSERT_TRUE(scenes->loadNow("Menu"));
  EXPECT_FALSE(scenes->load("Nosuch"));
  // A name that is not listed is refused on the spot with no operation to watch, whereas a listed
  // but broken file, tried below, yields an operation that fails later.
  EXPECT_EQ(scenes->loadInBackground("Nosuch"), nullptr);
  std::string error;
  EXPECT_FALSE(scenes->loadNow("Nosuch", &error));
  EXPECT_NE(error.find("'Nosuch' is not in the build's list"), std::string::npos) << error;

  scenes->addSceneFile("Broken", dir.file("Broken.json", R"({"format": 1, "objects": [
      {"name": "A", "components": [{"type": "Part", "fields": {"count": 1.5}}]}]})"));
  // The fraction is an error for the int field count; it is not cut to 1.
  EXPECT_FALSE(scenes->loadNow("Broken", &error));
  EXPECT_NE(error.find("'A'"), std::string::npos) << error;
  EXPECT_NE(error.find("'count'"), std::string::npos) << error;
  auto op = scenes->loadInBackground("Broken");
  // A failed operation also counts as done, so this returns for a broken file too.
  runUntilDone(*op);
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("'count'"), std::string::npos) << op->error();
  EXPECT_EQ(scenes->activeName(), "Menu");
  // Finding the root shows that neither failed load took Menu down.
  EXPECT_NE(Engine::get().activeScene()->findObject("MenuRoot"), nullptr);
}

TEST_F(SceneManagerTest, BackgroundLoadProgressesInSlicesAndEndsWithTheSceneActive) {
  scenes->addSceneFile("City", writeCity(3000));
  ASSERT_TRUE(scenes->loadNow("Menu"));
  // A hub that survives loads, with a routine counting frames.
  SceneObject& hub = Engine::get().activeScene()->createObject("Hub");
  // A Ref, not a plain pointer, so that the check after the load can tell whether the part is
  // still alive.
  Ref<Part> hubPart(&hub.addComponent<Part>());
  hub.keepAcrossLoads();
  // Lets the hub's own first hooks run before the log is cleared; a later "Hub.create" would then
  // be a second creation.
  frame();
  hookLog().clear();

  // Kept tiny so that 3000 objects cannot be built in a few frames; a generous budget would leave
  // too few distinct progress values for the check below.
  scenes->setBackgroundBudget(0.0005);
  auto op = scenes->loadInBackground("City");
  ASSERT_TRUE(op);
  std::vector<float> seen;
  runUntilDone(*op, &seen);
  ASSERT_TRUE(op->done());
  EXPECT_FALSE(op->failed()) << op->error();
  EXPECT_EQ(seen.back(), 1.f);
  // Progress may stand still between frames but not go back: equal neighbours pass, and the set
  // below drops the repeats.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Sliced: several distinct values on the way.
  EXPECT_GT(std::set<float>(seen.begin(), seen.end()).size(), 3u);

  Scene* city = Engine::get().activeScene();
  EXPECT_EQ(scenes->activeName(), "City");
  EXPECT_EQ(loaded.back(), "City");
  EXPECT_EQ(city->findObject("O2999")->component<Part>()->target.get(), city->findObject("O0"));
  // The hub moved over alive, without being created again.
  ASSERT_TRUE(hubPart);
  EXPECT_EQ(&hubPart->scene(), city);
  EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "Hub.create"), 0);
  frame();
  EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "O2999.start"), 1);
}

TEST_F(SceneManagerTest, TheLatestRequestWins) {
  scenes->addSceneFile("City", writeCity(50));
  ASSERT_TRUE(scenes->loadNow("Menu"));
  auto op = scenes->loadInBackground("City");
  // The newer request ends the background load at once: its operation is done and failed before
  // any frame has run.
  ASSERT_TRUE(scenes->load("Menu"));
  EXPECT_TRUE(op->done());
  EXPECT_TRUE(op->failed());
  // The first frame applies Menu; the others give the dropped City a chance to turn up by mistake.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(scenes->activeName(), "Menu");
  EXPECT_FALSE(scenes->loadingInBackground());
}

// Prepared ahead: parsed and built in slices while the menu runs, not switched
// to, and taken over whole by the load that names it; nothing is created twice.
TEST_F(SceneManagerTest, PreparedSceneIsBuiltAheadAndSwitchedToOnlyWhenAskedFor) {
  scenes->addSceneFile("City", writeCity(300));
  ASSERT_TRUE(scenes->loadNow("Menu"));
  hookLog().clear();
  scenes->prepare("City");
  // The worker's parse takes what wall time it takes; the frames build the rest.
  for (int i = 0; i < 200; ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(scenes->activeName(), "Menu");
  EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "O0.create"), 0);
  auto op = scenes->loadInBackground("City");
  ASSERT_TRUE(op);
  EXPECT_GE(op->progress(), 0.9f);  // already built
  frame();
  EXPECT_TRUE(op->done());
  EXPECT_FALSE(op->failed()) << op->error();
  EXPECT_EQ(scenes->activeName(), "City");
  EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "O0.create"), 1);
}

namespace {
// A system that needs a few slices to get ready for a scene, and notes what it saw.
struct SlowToPrepare : EngineSystem {
  int callsLeft = 3;
  std::vector<std::string> seen;
  long cityHooks = 0;  // of the scene being prepared, so far
  bool prepareScene(Scene& next, std::chrono::steady_clock::time_point) override {
    seen.push_back(next.name() + (next.findObject("O0", true) ? " built" : " empty"));
    cityHooks = std::count_if(hookLog().begin(), hookLog().end(), [](const std::string& h) { return h[0] == 'O'; });
    return --callsLeft <= 0;
  }
};
}  // namespace

// The engine's systems get the built scene before the switch, in slices, and
// the switch waits for them; no hook of the new scene has run while they do.
TEST_F(SceneManagerTest, SystemsPrepareTheBuiltSceneBeforeItIsSwitchedTo) {
  auto& slow = Engine::get().addSystem(std::make_unique<SlowToPrepare>());
  scenes->addSceneFile("City", writeCity(20));
  ASSERT_TRUE(scenes->loadNow("Menu"));
  hookLog().clear();
  auto op = scenes->loadInBackground("City");
  ASSERT_TRUE(op);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (slow.seen.empty() && std::chrono::steady_clock::now() < limit) {
    frame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(slow.seen.size(), 1u);
  EXPECT_EQ(slow.seen[0], "City built");
  EXPECT_EQ(slow.cityHooks, 0);
  EXPECT_EQ(scenes->activeName(), "Menu");
  const float before = op->progress();
  frame();
  EXPECT_FALSE(op->done());
  EXPECT_GT(op->progress(), before) << "the bar stands still while the systems prepare";
  EXPECT_LT(op->progress(), 1.f);
  EXPECT_EQ(scenes->activeName(), "Menu");
  frame();  // the third call reports ready: the switch follows at once
  EXPECT_TRUE(op->done());
  EXPECT_FALSE(op->failed()) << op->error();
  EXPECT_EQ(scenes->activeName(), "City");
  EXPECT_EQ(slow.seen.size(), 3u);
  EXPECT_EQ(slow.cityHooks, 0);
  EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "O0.create"), 1);
}
