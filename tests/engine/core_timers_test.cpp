/*
 * Checks timers, calls by name and routines by stepping the engine through frames of a chosen
 * length and counting what ran. The fixture resets the engine, registers the component's
 * operations, then makes a scene with one component on which the tests set their timers and
 * routines. Time moves only as frames are run, so seconds of waiting cost no real delay and the
 * counts are exact.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"

using namespace engine;

namespace {

// The starting values differ from what the tests pass in, so a call that never arrives shows.
struct Counter : Component {
  int ticks = 0;
  int lastArg = -1;
  float lastFloat = -1.f;
  bool lastBool = false;
  std::string lastText;
  void Tick() { ++ticks; }
  void SetArg(int v) { lastArg = v; }
  void SetFloat(float v) { lastFloat = v; }
  void SetBool(bool v) { lastBool = v; }
  void SetText(const std::string& v) { lastText = v; }
};

struct TimersTest : ::testing::Test {
  Scene* scene = nullptr;
  Counter* counter = nullptr;
  void SetUp() override {
    Engine::get().reset();
    auto& reg = Engine::get().registry();
    // A timer started without a callable, and callByName, reach a method through the name given
    // here.
    reg.type<Counter>("Counter")
        .op("Tick", &Counter::Tick)
        .op("SetArg", &Counter::SetArg)
        .op("SetFloat", &Counter::SetFloat)
        .op("SetBool", &Counter::SetBool)
        .op("SetText", &Counter::SetText);
    // The engine owns the scene and the scene its component; both pointers kept here are borrowed
    // and end with the reset in TearDown.
    Engine::get().scenes().setActive(std::make_unique<Scene>("test"));
    scene = Engine::get().activeScene();
    counter = &scene->createObject("C").addComponent<Counter>();
  }
  void TearDown() override { Engine::get().reset(); }
  void run(double seconds, double dt = 1.0 / 60.0) {
    // The small margin keeps rounding in the summed steps from adding a frame: 0.1 seconds in
    // steps of 0.02 is five frames. A part step counts as a whole one.
    for (double t = 0; t < seconds - 1e-9; t += dt) Engine::get().frame(dt);
  }
};

}  // namespace

TEST_F(TimersTest, RepeatingTimerFiresFiftyTimesPerSecond) {
  counter->startRepeatingTimer("Tick", 0.02f, 0.02f);
  run(1.0);
  // Sixty frames carry fifty firings, so the period must hold although it is longer than a frame
  // and falls between frames.
  EXPECT_EQ(counter->ticks, 50);
}

TEST_F(TimersTest, LongFrameFiresEveryDueRepeat) {
  counter->startRepeatingTimer("Tick", 0.02f, 0.02f);
  Engine::get().frame(0.1);
  // Due at 0.02, 0.04, 0.06, 0.08 and 0.10, all within the one frame.
  EXPECT_EQ(counter->ticks, 5);
}

TEST_F(TimersTest, CancelByNameStopsEveryPendingOne) {
  counter->startTimer("Tick", 1.f);
  counter->startTimer("Tick", 2.f);
  counter->startRepeatingTimer("Tick", 0.5f, 0.5f);
  int other = 0;
  counter->startTimer("Other", 1.f, [&] { ++other; });  // same owner, another name
  auto& neighbour = scene->createObject("D").addComponent<Counter>();
  neighbour.startTimer("Tick", 1.f);  // same name, another owner
  EXPECT_TRUE(counter->timerPending("Tick"));
  counter->cancelTimers("Tick");
  EXPECT_FALSE(counter->timerPending("Tick"));
  EXPECT_TRUE(counter->timerPending("Other"));
  run(3.0);
  // Uncancelled, these would have ticked eight times in three seconds: once for each single timer
  // and six times for the repeating one.
  EXPECT_EQ(counter->ticks, 0);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(neighbour.ticks, 1);
}

TEST_F(TimersTest, TimeScaleZeroFreezesTimers) {
  counter->startTimer("Tick", 3.f);
  run(2.0);
  Engine::get().clock().setTimeScale(0.f);
  run(5.0);
  EXPECT_EQ(counter->ticks, 0);
  Engine::get().clock().setTimeScale(1.f);
  // Two of the three seconds passed before the freeze, so 1.1 more is enough only if the frozen
  // time kept the remainder.
  run(1.1);
  EXPECT_EQ(counter->ticks, 1);
  run(5.0);
  EXPECT_EQ(counter->ticks, 1);
}

TEST_F(TimersTest, CallByNamePassesEachArgumentKind) {
  SceneObject& o = counter->object();
  EXPECT_EQ(callByName(o, "SetArg", 7), 1);
  EXPECT_EQ(counter->lastArg, 7);
  // Arguments convert as in C++: 2.9 is cut to 2 and true becomes 1. The result is the number of
  // components called.
  EXPECT_EQ(callByName(o, "SetArg", 2.9f), 1);
  EXPECT_EQ(counter->lastArg, 2);
  EXPECT_EQ(callByName(o, "SetArg", true), 1);
  EXPECT_EQ(counter->lastArg, 1);
  EXPECT_EQ(callByName(o, "SetFloat", 0.5f), 1);
  EXPECT_EQ(counter->lastFloat, 0.5f);
  EXPECT_EQ(callByName(o, "SetBool", true), 1);
  EXPECT_TRUE(counter->lastBool);
  EXPECT_EQ(callByName(o, "SetText", std::string("GameScene")), 1);
  EXPECT_EQ(counter->lastText, "GameScene");
  EXPECT_EQ(callByName(o, "Tick"), 1);
  EXPECT_EQ(counter->ticks, 1);
  EXPECT_EQ(callByName(o, "Nothing"), 0);
  // Every component of the object that offers the operation is called.
  Counter& second = o.addComponent<Counter>();
  EXPECT_EQ(callByName(o, "Tick"), 2);
  EXPECT_EQ(second.ticks, 1);
  // A string where a number is wanted is refused, not misread.
  EXPECT_EQ(callByName(o, "SetArg", std::string("7")), 2);
  // Still the 1 left by the bool call; the returned 2 counts components that refused the argument
  // as well.
  EXPECT_EQ(counter->lastArg, 1);
}

TEST_F(TimersTest, DelayedCallByNameFiresOnceAfterItsDelay) {
  counter->startTimer("Tick", 3.f);
  run(2.9);
  EXPECT_EQ(counter->ticks, 0);
  EXPECT_TRUE(counter->timerPending("Tick"));
  run(0.2);
  EXPECT_EQ(counter->ticks, 1);
  EXPECT_FALSE(counter->timerPending("Tick"));
  run(5.0);
  EXPECT_EQ(counter->ticks, 1);
}

TEST_F(TimersTest, RoutinesWaitOnGameOrRealTime) {
  int game = 0, real = 0;
  // A lambda coroutine reads its captures through the closure object, so the closure is a named
  // local that outlives the routine; a temporary would leave it dangling.
  auto gameWait = [&]() -> Routine {
    co_await waitSeconds(1.f);
    ++game;
  };
  auto realWait = [&]() -> Routine {
    co_await waitRealSeconds(1.f);
    ++real;
  };
  counter->startRoutine(gameWait());
  counter->startRoutine(realWait());
  Engine::get().clock().setTimeScale(0.f);
  run(1.5);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  Engine::get().clock().setTimeScale(1.f);
  // No game time passed while the scale was zero, so the game wait still has its full second to
  // go.
  run(1.1);
  EXPECT_EQ(game, 1);
}

TEST_F(TimersTest, RoutineEndsWithItsComponent) {
  int steps = 0;
  auto loop = [&]() -> Routine {
    for (;;) {
      ++steps;
      co_await nextFrame();
    }
  };
  counter->startRoutine(loop());
  EXPECT_EQ(steps, 1);  // runs at once to its first wait
  run(0.1);
  const int before = steps;
  scene->destroy(counter->object());
  // Destruction is deferred, so the flush is what ends the object, and its routine with it, before
  // the next frames run.
  scene->flushDestroyed();
  run(0.1);
  EXPECT_EQ(steps, before);
  EXPECT_EQ(Engine::get().routines().size(), 0u);
}

TEST_F(TimersTest, ATimerSetByATimerWaitsForTheNextFrame) {
  // A zero-delay timer that sets itself again must not keep the frame from ending.
  std::function<void()> again = [&] {
    ++counter->ticks;
    counter->startTimer("Again", 0.f, again);
  };
  counter->startTimer("Again", 0.f, again);
  run(0.1, 0.02);
  // Five frames, each firing the timer set before it began.
  EXPECT_EQ(counter->ticks, 5);
}

TEST_F(TimersTest, ARoutineMayStopItselfOrItsOwnersOthers) {
  int before = 0, after = 0, sibling = 0;
  auto other = [&]() -> Routine {
    for (;;) {
      ++sibling;
      co_await nextFrame();
    }
  };
  auto selfStopping = [&]() -> Routine {
    co_await nextFrame();
    ++before;
    // Stopping does not cut the running routine off at this line: it goes on to its next wait and
    // is never resumed from there.
    counter->stopRoutines();
    co_await nextFrame();
    ++after;
  };
  counter->startRoutine(other());
  counter->startRoutine(selfStopping());
  run(0.2, 0.02);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  // One step at the start and one or two before the stop; left running, ten frames would make it
  // eleven.
  EXPECT_LE(sibling, 3);
  EXPECT_EQ(Engine::get().routines().size(), 0u);
}
