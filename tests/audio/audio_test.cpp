/*
 * Exercises the mixer, the synthesised clips and AudioSource. The mixer tests pull frames by hand,
 * so the expected samples and positions follow from the frame count alone. The last test drives
 * the shared Engine with fixed frame times and resets it before and after, which keeps its scene
 * and audio system out of other tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"

using namespace engine;

namespace {
// Sample i holds i / n, so an output value tells which sample was read: with n = 10, 0.3 is sample
// 3. The default rate equals that of the 100 Hz mixer it is played on, so pitch 1 advances one
// sample per frame.
std::shared_ptr<AudioClip> ramp(int n, int rate = 100) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  for (int i = 0; i < n; ++i) c->samples.push_back(float(i) / float(n));
  return c;
}
// The buffer is interleaved stereo, two floats per frame, so frame k starts at index 2 * k.
std::vector<float> run(Mixer& m, int frames) {
  std::vector<float> out(size_t(frames) * 2);
  m.mix(out.data(), frames);
  return out;
}
}  // namespace

TEST(Mixer, GlobalPauseResumesAtTheSameSample) {
  auto clip = synthesiseClip("horn", 8000);
  Mixer paused(8000), straight(8000);
  paused.masterVolume = straight.masterVolume = 1.f;
  // Both mixers get the same clip, pitch and volume, which makes the unpaused one the reference
  // for the exact comparisons below.
  const auto a = paused.play(clip, true, 1.3f, 0.7f);
  const auto b = straight.play(clip, true, 1.3f, 0.7f);
  run(paused, 1000);
  run(straight, 1000);
  const double where = paused.position(a);
  paused.setPaused(true);
  const auto silent = run(paused, 5000);
  for (float s : silent) ASSERT_EQ(s, 0.f);
  EXPECT_EQ(paused.position(a), where);
  EXPECT_TRUE(paused.isPlaying(a));
  paused.setPaused(false);
  // Carries on exactly as if the pause had never happened.
  EXPECT_EQ(run(paused, 3000), run(straight, 3000));
  EXPECT_EQ(paused.position(a), straight.position(b));
}

TEST(Mixer, VoicesEndLoopAndFollowPitchAndVolume) {
  Mixer m(100);
  m.masterVolume = 1.f;
  auto clip = ramp(10);
  const auto once = m.play(clip, false, 1.f, 1.f);
  auto out = run(m, 4);
  EXPECT_FLOAT_EQ(out[2 * 3], 0.3f);
  EXPECT_FLOAT_EQ(out[2 * 3 + 1], 0.3f);  // both channels
  // With the 4 frames above, these 6 use up all 10 samples of the voice that does not loop.
  run(m, 6);
  EXPECT_FALSE(m.isPlaying(once));  // played to its end

  const auto fast = m.play(clip, true, 2.f, 0.5f);
  out = run(m, 7);
  EXPECT_FLOAT_EQ(out[2 * 2], 0.5f * 0.4f);  // every second sample at half volume
  EXPECT_TRUE(m.isPlaying(fast));
  EXPECT_NEAR(m.position(fast), 4.0, 1e-9);  // 14 samples into a 10-sample loop
  m.stop(fast);
  EXPECT_EQ(m.voiceCount(), 0);
  EXPECT_EQ(m.play(nullptr, true, 1, 1), 0u);
}

TEST(Mixer, MixClampsLoudSums) {
  Mixer m(100);
  m.masterVolume = 1.f;
  auto loud = std::make_shared<AudioClip>();
  loud->sampleRate = 100;
  loud->samples.assign(10, 0.9f);
  m.play(loud, true, 1, 1);
  m.play(loud, true, 1, 1);
  // Two voices at 0.9 add up to 1.8, which has to come out as 1.
  EXPECT_FLOAT_EQ(run(m, 2)[0], 1.f);
}

TEST(SynthesisedClips, AreAudibleAndTheLoopsSeamless) {
  for (const std::string& n : synthesisedClipNames()) {
    auto c = synthesiseClip(n);
    ASSERT_TRUE(c) << n;
    float peak = 0;
    for (float s : c->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f) << n;
    EXPECT_LE(peak, 1.f) << n;
  }
  for (const char* n : {"engine", "horn"}) {
    auto c = synthesiseClip(n);
    // The step across the seam is no bigger than the largest step inside the clip.
    float maxStep = 0;
    for (size_t i = 1; i < c->samples.size(); ++i)
      maxStep = std::max(maxStep, std::fabs(c->samples[i] - c->samples[i - 1]));
    // Last and first sample are neighbours when a clip loops, so a larger jump here would be heard
    // as a click.
    EXPECT_LE(std::fabs(c->samples.front() - c->samples.back()), maxStep) << n;
  }
  EXPECT_FALSE(synthesiseClip("nothing"));
  EXPECT_LT(synthesiseClip("tick")->seconds(), 0.1f);
}

TEST(AudioSourceTest, PlaysThroughTheSystemAndFinishesWithoutADevice) {
  Engine& e = Engine::get();
  e.reset();
  auto& audio = e.addSystem(std::make_unique<AudioSystem>(false));
  e.scenes().setActive(std::make_unique<Scene>("a"));
  auto& src = e.activeScene()->createObject("Horn").addComponent<AudioSource>();
  src.clip = audio.clip("door");
  ASSERT_TRUE(src.clip);
  src.play();
  EXPECT_TRUE(src.isPlaying());
  e.frame(0.5);
  EXPECT_TRUE(src.isPlaying());
  // Paused audio holds still however long the pause lasts.
  audio.setPaused(true);
  // Ten frames of 0.3 s make 3 s, longer than the whole clip, so a source that is still playing
  // shows that the pause held it.
  for (int i = 0; i < 10; ++i) e.frame(0.3);
  EXPECT_TRUE(src.isPlaying());
  audio.setPaused(false);
  // 0.5 s before the pause and 0.9 s here make 1.4 s of playing time.
  for (int i = 0; i < 3; ++i) e.frame(0.3);  // the 1.2 s hiss is over
  EXPECT_FALSE(src.isPlaying());
  src.loop = true;
  src.play();
  src.object().setActive(false);  // going away stops it
  EXPECT_FALSE(src.isPlaying());
  // A looping voice would not end by itself, so a count of 0 shows that deactivating the object
  // removed it from the mixer.
  EXPECT_EQ(audio.mixer().voiceCount(), 0);
  e.reset();
}
