/*
 * Tests how VantuTools pauses and mutes the game, on an engine with just an audio system added.
 * PauseGame drives three pieces of shared state: the clock's scale, the static oldTimeScale that
 * remembers it, and the audio system's paused flag. MuteAudio touches only the last of these. The
 * fixture resets the engine and oldTimeScale before each test, because the static would otherwise
 * carry over.
 */
#include "kit/vantu_tools.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"

using engine::AudioSystem;
using engine::Engine;

namespace {

struct PauseTest : ::testing::Test {
  AudioSystem* audio = nullptr;
  void SetUp() override {
    Engine::get().reset();
    audio = &Engine::get().addSystem(std::make_unique<AudioSystem>(false));
    VantuTools::oldTimeScale = 1.f;
  }
  void TearDown() override { Engine::get().reset(); }
  float scale() const { return Engine::get().clock().timeScale(); }
  void setScale(float s) { Engine::get().clock().setTimeScale(s); }
};

}  // namespace

// Each row: the scale before, a sequence of PauseGame calls, the scale and
// remembered scale after, and whether audio ends paused.
TEST_F(PauseTest, PauseAndResumeCarryTheScale) {
  struct Row {
    const char* what;
    float before;
    float remembered;  // oldTimeScale before the calls
    std::vector<bool> calls;
    float scaleAfter;
    float rememberedAfter;
    bool audioPaused;
  };
  // Only a scale other than 0 is remembered. In the fourth row the first pause stores 0.5 and sets
  // 0; the second finds 0 and stores nothing, so resuming gives 0.5. In the last row there is no
  // usable value, so both the scale and the memory become 1.
  const Row rows[] = {
      {"pause", 1.f, 1.f, {true}, 0.f, 1.f, true},
      {"pause then resume", 1.f, 1.f, {true, false}, 1.f, 1.f, false},
      {"half speed comes back as half", 0.5f, 1.f, {true, false}, 0.5f, 0.5f, false},
      {"second pause keeps the first scale", 0.5f, 1.f, {true, true, false}, 0.5f, 0.5f, false},
      {"pausing at scale 0 keeps the remembered scale", 0.f, 0.7f, {true}, 0.f, 0.7f, true},
      {"resume without a pause uses the remembered scale", 2.f, 0.25f, {false}, 0.25f, 0.25f, false},
      {"a remembered 0 resumes at 1", 0.f, 0.f, {true, false}, 1.f, 1.f, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    setScale(r.before);
    VantuTools::oldTimeScale = r.remembered;
    // Rows share one engine, so everything PauseGame changes is set again before each.
    audio->setPaused(false);
    for (bool p : r.calls) VantuTools::PauseGame(p);
    EXPECT_FLOAT_EQ(scale(), r.scaleAfter);
    EXPECT_FLOAT_EQ(VantuTools::oldTimeScale, r.rememberedAfter);
    EXPECT_EQ(audio->paused(), r.audioPaused);
  }
}

TEST_F(PauseTest, MuteLeavesGameTimeAlone) {
  setScale(0.75f);
  VantuTools::MuteAudio(true);
  EXPECT_TRUE(audio->paused());
  EXPECT_FLOAT_EQ(scale(), 0.75f);
  EXPECT_FLOAT_EQ(VantuTools::oldTimeScale, 1.f);
  VantuTools::MuteAudio(false);
  EXPECT_FALSE(audio->paused());
  EXPECT_FLOAT_EQ(scale(), 0.75f);
}

TEST_F(PauseTest, PausedClockHoldsGameTimeWhileRealTimeRuns) {
  Engine& e = Engine::get();
  e.frame(0.1);
  const double game = e.clock().time();
  const double real = e.clock().realTime();
  VantuTools::PauseGame(true);
  for (int i = 0; i < 10; ++i) e.frame(0.1);
  EXPECT_DOUBLE_EQ(e.clock().time(), game);
  // Ten frames of 0.1 s add about 1 s of real time; 0.9 leaves room for rounding.
  EXPECT_GT(e.clock().realTime(), real + 0.9);
  VantuTools::PauseGame(false);
  e.frame(0.1);
  EXPECT_GT(e.clock().time(), game);
}
