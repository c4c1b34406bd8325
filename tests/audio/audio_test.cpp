#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_object.hpp"

using namespace engine;

namespace {
std::shared_ptr<AudioClip> ramp(int n, int rate = 100) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  for (int i = 0; i < n; ++i) c->samples.push_back(float(i) / float(n));
  return c;
}
std::shared_ptr<AudioClip> constant(float v, int n, int rate) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->samples.assign(size_t(n), v);
  return c;
}
std::shared_ptr<AudioClip> tone(double hz, int rate, double seconds) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  for (int i = 0; i < int(seconds * rate); ++i) c->samples.push_back(float(0.5 * std::sin(6.2831853 * hz * i / rate)));
  return c;
}
std::vector<float> run(Mixer& m, int frames) {
  std::vector<float> out(size_t(frames) * 2);
  m.mix(out.data(), frames);
  return out;
}
// Mean square of one channel (0 left, 1 right).
double energy(const std::vector<float>& stereo, int channel) {
  double e = 0;
  for (size_t i = size_t(channel); i < stereo.size(); i += 2) e += double(stereo[i]) * stereo[i];
  return e / double(stereo.size() / 2);
}
}  // namespace

TEST(Mixer, GlobalPauseResumesAtTheSameSample) {
  auto clip = tone(370.0, 8000, 0.5);
  Mixer paused(8000), straight(8000);
  paused.setMasterVolume(1.f);
  straight.setMasterVolume(1.f);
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
  m.setMasterVolume(1.f);
  auto clip = ramp(10);
  const auto once = m.play(clip, false, 1.f, 1.f);
  auto out = run(m, 4);
  EXPECT_FLOAT_EQ(out[2 * 3], 0.3f);
  EXPECT_FLOAT_EQ(out[2 * 3 + 1], 0.3f);  // both channels
  run(m, 6);
  EXPECT_FALSE(m.isPlaying(once));  // played to its end

  const auto fast = m.play(clip, true, 2.f, 0.5f);
  out = run(m, 7);
  EXPECT_FLOAT_EQ(out[2 * 2], 0.5f * 0.4f);  // every second sample at half volume
  EXPECT_TRUE(m.isPlaying(fast));
  EXPECT_NEAR(m.position(fast), 4.0, 1e-9);  // 14 samples into a 10-sample loop
  m.stop(fast);
  EXPECT_EQ(m.voiceCount(), 0);
  EXPECT_FALSE(m.isPlaying(fast));
  EXPECT_EQ(m.play(nullptr, true, 1, 1), 0u);
}

TEST(Mixer, GroupsAndMasterScaleAndLoudSumsClamp) {
  Mixer m(100);
  m.setMasterVolume(1.f);
  auto loud = constant(0.9f, 10, 100);
  m.play(loud, true, 1, 1);
  m.play(loud, true, 1, 1);
  EXPECT_FLOAT_EQ(run(m, 2)[0], 1.f);
  m.stopAll();
  m.play(constant(0.8f, 10, 100), true, 1, 1, 1);
  m.setGroupVolume(1, 0.5f);
  m.setMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(run(m, 3)[4], 0.2f);
  m.setGroupVolume(0, 0.f);  // another group's volume leaves it alone
  EXPECT_FLOAT_EQ(run(m, 3)[4], 0.2f);
}

TEST(Mixer, StartsAndStopsWithoutAClick) {
  Mixer m(48000);
  m.setMasterVolume(1.f);
  const auto v = m.play(constant(0.8f, 4800, 48000), true, 1, 1);
  const auto first = run(m, 1024);
  EXPECT_LT(first[0], 0.05f);  // glides in
  EXPECT_FLOAT_EQ(first[2 * 1000], 0.8f);
  m.stop(v);
  EXPECT_FALSE(m.isPlaying(v));
  const auto last = run(m, 1024);
  EXPECT_GT(last[0], 0.75f);  // glides out from where it was
  EXPECT_EQ(last[2 * 1000], 0.f);
  EXPECT_EQ(m.voiceCount(), 0);
}

// The listener at the origin facing +Z, so +X is on its right.
TEST(Mixer, PlacedVoicesFallOffWithDistanceAndPanToTheirSide) {
  struct Case {
    Vec3 at;
    const char* what;
    int louder;  // channel expected louder, -1 for neither
  };
  const Case cases[] = {
      {{8, 0, 0}, "near right", 1}, {{-8, 0, 0}, "near left", 0}, {{0, 0, 8}, "ahead", -1},
      {{60, 0, 10}, "far right", 1}, {{-60, 0, -10}, "far left behind", 0},
  };
  const Vec3 listener{0.f}, right{1, 0, 0};
  for (const Case& c : cases) {
    VoicePlacement p;
    p.position = c.at;
    const auto g = Mixer::placedGains(p, listener, right);
    if (c.louder < 0) EXPECT_NEAR(g[0], g[1], 1e-5f) << c.what;
    else EXPECT_GT(g[size_t(c.louder)], 2.f * g[size_t(1 - c.louder)]) << c.what;
  }
  // Louder near than far on every side, silent past the range, full inside it.
  VoicePlacement near, far, out, inside;
  near.position = {10, 0, 0};
  far.position = {80, 0, 0};
  out.position = {130, 0, 0};
  inside.position = {0, 0, 3};
  const auto gn = Mixer::placedGains(near, listener, right), gf = Mixer::placedGains(far, listener, right);
  EXPECT_GT(gn[1], 4.f * gf[1]);
  EXPECT_GT(gf[1], 0.f);
  EXPECT_EQ(Mixer::placedGains(out, listener, right)[1], 0.f);
  EXPECT_FLOAT_EQ(Mixer::placedGains(inside, listener, right)[0], 1.f);

  // Through the mixer: a voice to the right is heard in the right channel.
  Mixer m(8000);
  m.setMasterVolume(1.f);
  const auto v = m.play(tone(440, 8000, 0.5), true, 1, 1);
  m.place(v, near);
  m.setListener({0, 0, 0}, {1, 0, 0});
  run(m, 400);
  auto buf = run(m, 4000);
  EXPECT_GT(energy(buf, 1), 10.0 * energy(buf, 0));
  // The listener turns round: the same voice is now on its left.
  m.setListener({0, 0, 0}, {-1, 0, 0});
  run(m, 400);
  buf = run(m, 4000);
  EXPECT_GT(energy(buf, 0), 10.0 * energy(buf, 1));
}

TEST(Mixer, VoiceCapHearsTheNearestAndKeepsTheRestInTime) {
  Mixer m(1000);
  m.setMasterVolume(1.f);
  m.setMaxVoices(8);
  m.setListener({0, 0, 0}, {1, 0, 0});
  // Forty cars in a line ahead, the nearest 6 m away; and one flat voice.
  std::vector<Mixer::VoiceId> cars;
  for (int i = 0; i < 40; ++i) {
    cars.push_back(m.play(constant(0.01f, 1000, 1000), true, 1, 1));
    VoicePlacement p;
    p.position = {0, 0, 6.f + 2.f * float(39 - i)};  // the last started is the nearest
    p.maxDistance = 1000.f;
    m.place(cars.back(), p);
  }
  const auto flat = m.play(constant(0.01f, 1000, 1000), true, 1, 1);
  run(m, 100);
  EXPECT_EQ(m.voiceCount(), 41);
  EXPECT_EQ(m.audibleCount(), 8);
  // The flat voice and the seven nearest cars.
  double expect = 0.01;
  for (int i = 33; i < 40; ++i) {
    VoicePlacement p;
    p.position = {0, 0, 6.f + 2.f * float(39 - i)};
    p.maxDistance = 1000.f;
    expect += 0.01 * Mixer::placedGains(p, {0, 0, 0}, {1, 0, 0})[0];
  }
  EXPECT_NEAR(run(m, 100)[2 * 50], expect, 1e-5);
  // Voices left out kept time with the others.
  EXPECT_EQ(m.position(cars[0]), m.position(flat));
  // The farthest car drives up close: it is heard, the eighth nearest is not.
  VoicePlacement close;
  close.position = {0, 0, 1};
  m.place(cars[0], close);
  run(m, 100);
  EXPECT_EQ(m.audibleCount(), 8);
  const auto more = run(m, 100);
  EXPECT_GT(more[2 * 50], expect);
}

TEST(ClipLibrary, MakesEachClipOnceAtItsRate) {
  ClipLibrary lib;
  int made = 0;
  lib.define("beep", [&](int rate) {
    ++made;
    return tone(1000, rate, 0.1);
  });
  lib.define("nothing", [](int) { return std::shared_ptr<AudioClip>(); });
  lib.setSampleRate(8000);
  auto a = lib.clip("beep");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "beep");
  EXPECT_EQ(a->sampleRate, 8000);
  EXPECT_EQ(a->frames(), 800);
  EXPECT_EQ(lib.clip("beep"), a);
  EXPECT_EQ(made, 1);
  lib.setSampleRate(16000);
  EXPECT_EQ(lib.clip("beep")->frames(), 1600);
  EXPECT_EQ(made, 2);
  EXPECT_FALSE(lib.clip("nothing"));
  EXPECT_FALSE(lib.clip("unknown"));
  EXPECT_EQ(lib.names(), (std::vector<std::string>{"beep", "nothing"}));
}

struct AudioScene : ::testing::Test {
  AudioSystem* audio = nullptr;
  Scene* scene = nullptr;
  std::vector<float> heard;
  void SetUp() override {
    Engine& e = Engine::get();
    e.reset();
    audio = &e.addSystem(std::make_unique<AudioSystem>(false));
    audio->mixer().setMasterVolume(1.f);
    audio->setCapture([this](const float* s, int frames) { heard.insert(heard.end(), s, s + 2 * frames); });
    e.scenes().setActive(std::make_unique<Scene>("a"));
    scene = e.activeScene();
    auto& cam = scene->createObject("Camera").addComponent<Camera>();
    cam.isMain = true;
  }
  void TearDown() override { Engine::get().reset(); }
  std::vector<float> frames(int n, double dt = 1.0 / 60.0) {
    heard.clear();
    for (int i = 0; i < n; ++i) Engine::get().frame(dt);
    return heard;
  }
};

TEST_F(AudioScene, SourcesPlayThroughTheSystemAndFinishWithoutADevice) {
  auto& src = scene->createObject("Horn").addComponent<AudioSource>();
  src.clip = tone(400, AudioSystem::kSampleRate, 1.2);
  src.play();
  EXPECT_TRUE(src.isPlaying());
  // Time passes in whole samples: sixty frames of a sixtieth are one second.
  EXPECT_EQ(frames(60).size(), size_t(2 * AudioSystem::kSampleRate));
  EXPECT_TRUE(src.isPlaying());
  // Paused audio holds still however long the pause lasts.
  audio->setPaused(true);
  for (float s : frames(30, 0.3)) ASSERT_EQ(s, 0.f);
  EXPECT_TRUE(src.isPlaying());
  audio->setPaused(false);
  frames(3, 0.3);  // the 1.2 s clip is over
  EXPECT_FALSE(src.isPlaying());
  src.loop = true;
  src.play();
  src.object().setActive(false);  // going away stops it
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(audio->mixer().voiceCount(), 0);
}

TEST_F(AudioScene, PlacedSourcesFollowTheirObjectAndTheCamera) {
  auto& o = scene->createObject("Car");
  o.transform().setPosition({15, 0, 0});
  auto& src = o.addComponent<AudioSource>();
  src.clip = tone(300, AudioSystem::kSampleRate, 0.5);
  src.loop = true;
  src.placed = true;
  src.play();
  auto buf = frames(20);
  EXPECT_GT(energy(buf, 1), 10.0 * energy(buf, 0));
  o.transform().setPosition({-15, 0, 0});
  frames(2);
  buf = frames(20);
  EXPECT_GT(energy(buf, 0), 10.0 * energy(buf, 1));
  const double nearLeft = energy(buf, 0);
  o.transform().setPosition({-90, 0, 0});
  frames(2);
  EXPECT_LT(energy(frames(20), 0), 0.1 * nearLeft);
  // The camera walks over to the car and turns to face the other way.
  Camera* cam = Camera::mainCamera(*scene);
  cam->transform().setPosition({-80, 0, 0});
  cam->transform().setRotation(quatFromEuler({0, 180, 0}));
  frames(2);
  buf = frames(20);
  EXPECT_GT(energy(buf, 1), 0.5 * nearLeft);  // west of a camera facing -Z is on its right
  EXPECT_GT(energy(buf, 1), 10.0 * energy(buf, 0));
}

TEST(WavFile, WritesWhatItReadsBack) {
  const std::string path = (std::filesystem::temp_directory_path() / "stopline_wav_test.wav").string();
  std::vector<float> s{0.f, 0.5f, -0.5f, 1.f, 2.f, -2.f};  // the last pair is clipped
  {
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(path, 22050, 2, error)) << error;
    w.write(s.data(), 2);
    w.write(s.data() + 4, 1);
    EXPECT_EQ(w.framesWritten(), 3);
  }
  WavData d;
  std::string error;
  ASSERT_TRUE(readWav(path, d, error)) << error;
  EXPECT_EQ(d.sampleRate, 22050);
  EXPECT_EQ(d.channels, 2);
  const std::vector<float> expect{0.f, 0.5f, -0.5f, 1.f, 1.f, -1.f};
  ASSERT_EQ(d.samples.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i) EXPECT_NEAR(d.samples[i], expect[i], 1e-4f) << i;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("RIFF----WAVEjunk", f);
  std::fclose(f);
  EXPECT_FALSE(readWav(path, d, error));
  std::filesystem::remove(path);
}
