#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#if defined(STOPLINE_COMPACT_ALLOCATOR)
#include <mimalloc.h>
#endif

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/host.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"

using namespace engine;

namespace {

std::vector<std::string> gLog;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  void onCreate() override { gLog.push_back(id + ".create"); }
  void onEnable() override { gLog.push_back(id + ".enable"); }
  void onStart() override { gLog.push_back(id + ".start"); }
  void onFrame() override { gLog.push_back(id + ".frame"); }
  void onLateFrame() override { gLog.push_back(id + ".late"); }
  void onDisable() override { gLog.push_back(id + ".disable"); }
  void onDestroy() override { gLog.push_back(id + ".destroy"); }
};

struct LifecycleTest : ::testing::Test {
  Scene* scene = nullptr;
  void SetUp() override {
    gLog.clear();
    Engine::get().reset();
    // The unique_ptr hands the scene over to the engine, so the fixture keeps only a borrowed
    // pointer to it.
    Engine::get().scenes().setActive(std::make_unique<Scene>("test"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override { Engine::get().reset(); }
  void frame() { Engine::get().frame(1.0 / 60.0); }
};

}  // namespace

TEST_F(LifecycleTest, HookOrderAcrossFirstFrames) {
  auto& o = scene->createObject("A");
  o.addComponent<Probe>("a");
  // Create and enable run inside addComponent itself, while start waits for the first frame and is
  // not repeated in the second.
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.create", "a.enable"}));
  gLog.clear();
  frame();
  frame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.start", "a.frame", "a.late", "a.frame", "a.late"}));
}

// However late or in whatever order components start, and whatever leaves or
// joins in between, the frame passes call them in the scene's order.
TEST_F(LifecycleTest, HooksRunInSceneOrderWhateverOrderComponentsStartIn) {
  std::vector<SceneObject*> objs;
  for (const char* n : {"a", "b", "c", "d"}) {
    objs.push_back(&scene->createObject(n));
    objs.back()->setActive(false);
    objs.back()->addComponent<Probe>(n);
    scene->createObject(std::string(n) + "-quiet").addComponent<Component>();  // never has a hook to call
  }
  auto frames = [&] {
    gLog.clear();
    frame();
    std::vector<std::string> f;
    for (const auto& l : gLog)
      if (l.ends_with(".frame")) f.push_back(l.substr(0, 1));
    return f;
  };
  frame();
  objs[2]->setActive(true);
  EXPECT_EQ(frames(), (std::vector<std::string>{"c"}));
  objs[3]->setActive(true);
  objs[0]->setActive(true);
  EXPECT_EQ(frames(), (std::vector<std::string>{"a", "c", "d"}));
  scene->destroy(*objs[2]);
  objs[1]->setActive(true);
  EXPECT_EQ(frames(), (std::vector<std::string>{"a", "b", "d"}));
  // Carried into the next scene, as the kept objects are on a load: its hooks go on.
  auto next = std::make_unique<Scene>("next");
  auto& kept = next->createObject("e");
  kept.addComponent<Probe>("e");
  Scene& nextScene = *next;
  nextScene.adopt(*scene, *objs[0]);
  Engine::get().scenes().setActive(std::move(next));
  scene = &nextScene;
  frame();
  EXPECT_EQ(frames(), (std::vector<std::string>{"e", "a"}));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoHooksUntilActivated) {
  auto& parent = scene->createObject("P");
  auto& child = scene->createObject("C", &parent.transform());
  // Only the parent is switched in this test; the child follows through the hierarchy. Create
  // still runs on an inactive object, but enable and start wait for activation.
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  child.addComponent<Probe>("c");
  frame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.create"}));
  gLog.clear();
  parent.setActive(true);
  frame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.enable", "c.start", "c.frame", "c.late"}));
  gLog.clear();
  parent.setActive(false);
  frame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.disable"}));
}

// The starts pass skips frames where nothing new can start: each way of becoming
// live must still lead to exactly one start, on the next frame.
TEST_F(LifecycleTest, AComponentStartsOnTheFrameAfterItBecomesLiveHoweverItDoes) {
  struct Enabler : Component {
    Component* other = nullptr;
    void onStart() override { other->setEnabled(true); }
  };
  auto& idle = scene->createObject("Idle");  // many frames of nothing new first
  idle.addComponent<Probe>("idle");
  auto& off = scene->createObject("Off");
  auto& disabled = off.addComponent<Probe>("disabled");
  disabled.setEnabled(false);
  auto& away = scene->createObject("Away");
  away.setActive(false);
  auto& moved = scene->createObject("Moved", &away.transform());
  moved.addComponent<Probe>("moved");
  for (int i = 0; i < 5; ++i) frame();
  gLog.clear();

  disabled.setEnabled(true);
  frame();
  moved.transform().setParent(nullptr, true);  // out from under the inactive parent
  frame();
  auto& late = scene->createObject("Late");
  auto& starter = late.addComponent<Enabler>();
  auto& second = late.addComponent<Probe>("second");
  second.setEnabled(false);
  starter.other = &second;
  frame();  // the enabler starts and enables the second
  frame();
  std::vector<std::string> starts;
  for (const auto& e : gLog)
    if (e.size() > 6 && e.compare(e.size() - 6, 6, ".start") == 0) starts.push_back(e);
  EXPECT_EQ(starts, (std::vector<std::string>{"disabled.start", "moved.start", "second.start"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredAndTakesTheSubtree) {
  auto& parent = scene->createObject("P");
  auto& child = scene->createObject("C", &parent.transform());
  Ref<SceneObject> childRef(&child);
  Ref<Probe> probe(&child.addComponent<Probe>("c"));
  frame();
  // Only the parent is passed, yet the child goes too. Lookup by name stops finding it at once,
  // while Refs stay valid until the flush.
  scene->destroy(parent);
  EXPECT_TRUE(childRef);  // still there until the frame ends
  EXPECT_EQ(scene->findObject("C"), nullptr);
  scene->flushDestroyed();
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probe);
  EXPECT_EQ(gLog.back(), "c.destroy");
}

TEST_F(LifecycleTest, TransformEulerAnglesAreNormalised) {
  auto& o = scene->createObject("O");
  // Angles come back wrapped by whole turns: -90 + 360 = 270 and 450 - 360 = 90.
  o.transform().setEulerAngles({-90.f, 450.f, 0.f});
  Vec3 e = o.transform().eulerAngles();
  EXPECT_NEAR(e.x, 270.f, 1e-3);
  EXPECT_NEAR(e.y, 90.f, 1e-3);
  // Positive yaw turns forward towards +X (right).
  o.transform().setEulerAngles({0.f, 90.f, 0.f});
  EXPECT_NEAR(o.transform().forward().x, 1.f, 1e-5);
}

TEST_F(LifecycleTest, ReparentKeepsWorldPoseOnRequest) {
  auto& a = scene->createObject("A");
  auto& b = scene->createObject("B");
  a.transform().setPosition({10, 0, 0});
  a.transform().setEulerAngles({0, 90, 0});
  b.transform().setPosition({10, 0, 5});
  // Passing true recomputes the local pose so that the world position stays at (10, 0, 5).
  b.transform().setParent(&a.transform(), true);
  EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(10, 0, 5)), 0.f, 1e-4);
  b.transform().setParent(nullptr, true);
  // Detaching left (10, 0, 5) as the local position, and false keeps it as it is under `a`. A yaw
  // of 90 turns local x into world -z and local z into world +x, giving an offset of (5, 0, -10);
  // adding a's (10, 0, 0) gives (15, 0, -10).
  b.transform().setParent(&a.transform(), false);
  EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(15, 0, -10)), 0.f, 1e-3);
}

namespace {
struct Thrower : Component {
  void onEnable() override { throw std::runtime_error("enable"); }
  void onFrame() override { throw std::runtime_error("frame"); }
};
}  // namespace

TEST_F(LifecycleTest, AThrowingHookIsContainedAndTheFrameGoesOn) {
  auto& o = scene->createObject("O");
  o.setActive(false);
  // Thrower is added before Probe while the object is inactive, so one setActive call enables
  // both. An exception that escaped from the first would cost Probe its enable hook.
  o.addComponent<Thrower>();
  o.addComponent<Probe>("p");
  gLog.clear();
  EXPECT_NO_THROW(o.setActive(true));
  EXPECT_EQ(gLog, (std::vector<std::string>{"p.enable"}));
  gLog.clear();
  EXPECT_NO_THROW(frame());
  EXPECT_EQ(gLog, (std::vector<std::string>{"p.start", "p.frame", "p.late"}));
}

TEST_F(LifecycleTest, DestroyingAComponentAloneKeepsItsObject) {
  auto& o = scene->createObject("O");
  Ref<Probe> a(&o.addComponent<Probe>("a"));
  o.addComponent<Probe>("b");
  frame();
  gLog.clear();
  scene->destroy(*a);
  EXPECT_EQ(o.component<Probe>()->id, "b");  // a destroyed component is no longer found
  frame();
  // The destroyed component is disabled before the frame hooks and gets none of them, but its
  // destroy hook runs only after the late phase.
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.disable", "b.frame", "b.late", "a.destroy"}));
  EXPECT_FALSE(a);
  EXPECT_EQ(o.components().size(), 1u);
}

namespace {
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
// A second base in front, so the component's own pointer differs from its Component part.
struct Listed : Tagged, Component {
  // Tests read the tag through the pointer a lookup returns, so a pointer left at the Component
  // part would not give the number set here.
  explicit Listed(int t) { tag = t; }
};
}  // namespace

// Lookups by type keep their lists as components come and go: new ones join in
// the scene's order, destroyed ones leave, and the pointers handed out are the
// type's own.
TEST_F(LifecycleTest, LookupsByTypeFollowComponentsComingAndGoing) {
  // Passing true includes components on inactive objects, which the plain call leaves out.
  auto tags = [&] {
    std::vector<int> out;
    for (Listed* l : scene->findComponents<Listed>(true)) out.push_back(l->tag);
    return out;
  };
  auto& a = scene->createObject("A");
  a.addComponent<Listed>(1);
  a.addComponent<Probe>("p");
  EXPECT_EQ(tags(), (std::vector<int>{1}));  // the list is made here
  auto& b = scene->createObject("B");
  Listed& two = b.addComponent<Listed>(2);
  auto& c = scene->createObject("C");
  c.addComponent<Listed>(3);
  EXPECT_EQ(tags(), (std::vector<int>{1, 2, 3}));
  // The single lookup returns the first match in scene order, here the one on A.
  EXPECT_EQ(scene->findComponent<Listed>(true), a.component<Listed>());
  frame();
  // Two ways of leaving are covered: `two` goes alone and its object B stays, while destroying A
  // takes its Listed and its Probe along.
  scene->destroy(two);
  scene->destroy(a);
  frame();
  EXPECT_EQ(tags(), (std::vector<int>{3}));
  EXPECT_EQ(scene->findComponents<Probe>(true).size(), 0u);
  // Deactivating C hides its component from the plain lookup without removing it, so tags() still
  // finds 3.
  c.setActive(false);
  EXPECT_TRUE(scene->findComponents<Listed>().empty());
  EXPECT_EQ(tags(), (std::vector<int>{3}));
}

// However a frame's destructions were queued, their onDestroy calls go in scene
// order, and every list keeps the rest in order; a hook that adds a component
// while they go keeps it.
TEST_F(LifecycleTest, AFramesDestructionsGoInSceneOrderAndTheRestStaysInOrder) {
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 40; ++i) {
    auto& o = scene->createObject("O" + std::to_string(i));
    o.addComponent<Probe>("p" + std::to_string(i));
    o.addComponent<Listed>(i);
    objects.push_back(&o);
  }
  auto tags = [&] {
    std::vector<int> out;
    for (Listed* l : scene->findComponents<Listed>(true)) out.push_back(l->tag);
    return out;
  };
  ASSERT_EQ(tags().size(), 40u);
  frame();
  gLog.clear();
  scene->destroy(*objects[30]);
  scene->destroy(*objects[5]->component<Probe>());
  scene->destroy(*objects[17]);
  scene->destroy(*objects[8]->component<Listed>());
  scene->destroy(*objects[2]);
  struct Adder : Component {
    void onDestroy() override { object().scene().createObject("Late").addComponent<Listed>(99); }
  };
  objects[12]->addComponent<Adder>();
  scene->destroy(*objects[12]);
  scene->flushDestroyed();
  std::vector<std::string> destroyed;
  for (const std::string& line : gLog)
    if (line.find(".destroy") != std::string::npos) destroyed.push_back(line);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"p2.destroy", "p5.destroy", "p12.destroy", "p17.destroy", "p30.destroy"}));
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i)
    if (i != 2 && i != 8 && i != 12 && i != 17 && i != 30) expected.push_back(i);
  expected.push_back(99);
  EXPECT_EQ(tags(), expected);
  EXPECT_EQ(scene->findComponents<Probe>(true).size(), 35u);
  EXPECT_EQ(scene->findObject("O17", true), nullptr);
  EXPECT_NE(scene->findObject("O5", true), nullptr);
}

namespace {
Routine failingRoutine() {
  co_await nextFrame();
  throw std::runtime_error("routine");
}
size_t linesWith(const std::string& log, const std::string& a, const std::string& b) {
  size_t n = 0, at = 0;
  for (size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = log.substr(at, end - at);
    n += line.rfind("[error] ", 0) == 0 && line.find(a) != std::string::npos && line.find(b) != std::string::npos;
  }
  return n;
}
}  // namespace

// What throws in a hook, a timer or a routine is logged with the object's path as an
// error, and counted, so a run can tell it happened.
TEST_F(LifecycleTest, FailuresInHooksTimersAndRoutinesAreLoggedWithTheirPathAndCounted) {
  auto& parent = scene->createObject("Depot");
  auto& o = scene->createObject("Bus", &parent.transform());
  const size_t before = errorCount();
  testing::internal::CaptureStderr();
  o.addComponent<Thrower>();  // its onEnable fails once, its onFrame every frame
  auto& p = o.addComponent<Probe>("p");
  p.startTimer("late", 0.f, [] { throw std::runtime_error("timer"); });
  p.startRoutine(failingRoutine());
  frame();
  frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesWith(log, "Depot/Bus", "hook failed: enable"), 1u) << log;
  EXPECT_EQ(linesWith(log, "Depot/Bus", "hook failed: frame"), 2u) << log;
  EXPECT_EQ(linesWith(log, "Depot/Bus", "timer 'late' failed: timer"), 1u) << log;
  EXPECT_EQ(linesWith(log, "Depot/Bus", "routine failed: routine"), 1u) << log;
  EXPECT_EQ(errorCount() - before, 5u) << log;
  testing::internal::CaptureStderr();
  frame();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(errorCount() - before, 6u) << "the timer and the routine are over; the hook fails again";
}

// Children keep their order through removals at any place, and their places stay right.
TEST_F(LifecycleTest, ChildrenKeepTheirOrderAndPlacesThroughRemovals) {
  auto& parent = scene->createObject("Parent");
  std::vector<SceneObject*> kids;
  for (int i = 0; i < 300; ++i) kids.push_back(&scene->createObject(std::to_string(i), &parent.transform()));
  auto& other = scene->createObject("Other");
  std::vector<SceneObject*> kept;
  for (int i = 0; i < 300; ++i) {
    if (i % 3 == 0) kids[size_t(i)]->transform().setParent(&other.transform(), false);
    else if (i % 3 == 1) scene->destroyNow(*kids[size_t(i)]);
    else kept.push_back(kids[size_t(i)]);
  }
  ASSERT_EQ(parent.transform().childCount(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(&parent.transform().child(i), &kept[i]->transform());
    EXPECT_EQ(kept[i]->transform().siblingIndex(), i);
  }
  EXPECT_EQ(parent.transform().findChild("2"), &kept[0]->transform());
  EXPECT_EQ(parent.transform().findChild("3"), nullptr);
  EXPECT_EQ(other.transform().childCount(), 100u);
  kept.back()->transform().setSiblingIndex(0);
  EXPECT_EQ(&parent.transform().child(0), &kept.back()->transform());
  EXPECT_EQ(kept.front()->transform().siblingIndex(), 1u);
  EXPECT_EQ(parent.transform().children().size(), kept.size());
}

#if defined(STOPLINE_COMPACT_ALLOCATOR)
// The allocator is linked, not preloaded: a change in link order could leave
// malloc with the system again, silently costing the load a third.
TEST(AllocatorTest, TheLinkedAllocatorServesNewAndMallocAcrossThreads) {
  EXPECT_STREQ(memoryAllocator(), "mimalloc");
  void* fromMalloc = std::malloc(48);
  EXPECT_TRUE(mi_is_in_heap_region(fromMalloc));
  // A block made on one thread and freed on another, as the loader's workers do.
  std::unique_ptr<std::string> made;
  std::thread([&] { made = std::make_unique<std::string>(200, 'x'); }).join();
  EXPECT_TRUE(mi_is_in_heap_region(made.get()));
  made.reset();
  std::free(fromMalloc);
}
#endif
