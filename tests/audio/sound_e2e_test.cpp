// The built game heard from outside: what it writes to a capture file or to
// SDL's disk driver, and what it does where no sound card exists.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "engine/audio/wav_file.hpp"
#include "tests/e2e/game_process.hpp"

namespace {

// RMS in dBFS of both channels over [from, to) seconds.
double levelDb(const engine::WavData& w, double from, double to) {
  const size_t a = size_t(from * w.sampleRate) * 2, b = std::min(w.samples.size(), size_t(to * w.sampleRate) * 2);
  double e = 0;
  for (size_t i = a; i < b; ++i) e += double(w.samples[i]) * w.samples[i];
  return b > a ? 10.0 * std::log10(std::max(e / double(b - a), 1e-24)) : -240.0;
}

TEST(GameSound, AHeadlessDriveIsHeardThroughout) {
  e2e::TempDir dir("sound_drive");
  const std::string wav = (dir.path / "drive.wav").string();
  const e2e::GameRun run = e2e::runGame({"--headless", "--autopilot", "--mission", "1", "--quit-after", "25",
                                         "--data-dir", STOPLINE_DATA_DIR, "--settings",
                                         (dir.path / "s.json").string(), "--audio-capture", wav},
                                        300.0);
  ASSERT_NE(run.exitCode, -1) << run.out << run.err;
  engine::WavData w;
  std::string error;
  ASSERT_TRUE(engine::readWav(wav, w, error)) << error << "\n" << run.err;
  EXPECT_EQ(w.channels, 2);
  // The capture runs on game time, from the first frame: the splash and the
  // loading screen come before the mission's clock starts.
  const double seconds = double(w.samples.size()) / 2.0 / w.sampleRate;
  EXPECT_NEAR(seconds, 25.0, 0.2);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("sim_s=([0-9.]+)"))) << run.out;
  const double missionStart = seconds - std::stod(m[1]);
  ASSERT_GE(missionStart, 0.0);
  ASSERT_LT(missionStart, 10.0) << "the mission began too late to hear it";
  // The engine over the city in every second from departure to the end (the
  // city alone is near -34 dBFS).
  for (double t = missionStart + 0.2; t + 1.0 <= seconds; t += 1.0)
    EXPECT_GT(levelDb(w, t, t + 1.0), -30.0) << "at " << t << " s";

  // Serving a stop is heard: the doors close and the chime rings.
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("stop served 1 of \\d+ .*\\(t=([0-9.]+) s\\)"))) << run.out;
  const double served = missionStart + std::stod(m[1]);
  ASSERT_LT(served + 1.0, seconds);
  EXPECT_GT(levelDb(w, served, served + 0.6), levelDb(w, served - 0.8, served - 0.2) + 3.0);
}

// The garage is silent (the loading screen pauses the sound until departure),
// so the autopilot departs; the real-time device then plays the engine.
TEST(GameSound, ThroughTheSoundCardDriverADepartureIsHeard) {
  e2e::TempDir dir("sound_disk");
  const std::string raw = (dir.path / "out.raw").string();
  const e2e::GameRun run =
      e2e::runGame({"--autopilot", "--mission", "1", "--quit-after", "5", "--size", "320x200", "--data-dir",
                    STOPLINE_DATA_DIR, "--settings", (dir.path / "s.json").string()},
                   300.0, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
  ASSERT_NE(run.exitCode, -1) << run.out << run.err;
  EXPECT_NE(run.out.find("departure"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("audio:"), std::string::npos) << run.err;
  std::ifstream in(raw, std::ios::binary);
  std::vector<float> s;
  float x;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) s.push_back(x);
  ASSERT_GT(s.size(), 2u * 48000u) << "the device was not fed";
  // The last second the device played.
  double e = 0;
  for (size_t i = s.size() - 2 * 48000; i < s.size(); ++i) e += double(s[i]) * s[i];
  EXPECT_GT(10.0 * std::log10(e / (2.0 * 48000.0) + 1e-24), -30.0);
}

TEST(GameSound, WithoutASoundCardTheGameRunsSilentlyWithOneLine) {
  e2e::TempDir dir("sound_none");
  const e2e::GameRun run =
      e2e::runGame({"--quit-after", "1", "--size", "320x200", "--data-dir", STOPLINE_DATA_DIR, "--settings",
                    (dir.path / "s.json").string()},
                   300.0, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=no_such_card"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string all = run.out + run.err;
  size_t lines = 0;
  for (size_t p = all.find("audio:"); p != std::string::npos; p = all.find("audio:", p + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << all;
  EXPECT_NE(all.find("runs silently"), std::string::npos) << all;
}

}  // namespace
