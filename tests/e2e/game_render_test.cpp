// The real game rendered offscreen: a picture of the garage, and one of the bus
// at its first stop while the passengers board. Neither may be blank.
#include <gtest/gtest.h>

#include <map>

#include "engine/render/texture.hpp"
#include "tests/e2e/game_process.hpp"

namespace {

struct PictureStats {
  size_t colours = 0;         // distinct colours, quantised to 5 bits a channel
  double commonestShare = 1;  // share of the pixels in the commonest colour
};

PictureStats statsOf(const engine::Texture& t) {
  std::map<uint32_t, size_t> counts;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      const engine::Rgba8 p = t.pixel(x, y);
      ++counts[(uint32_t(p.r >> 3) << 10) | (uint32_t(p.g >> 3) << 5) | uint32_t(p.b >> 3)];
    }
  size_t most = 0;
  for (auto& [c, n] : counts) most = std::max(most, n);
  return {counts.size(), double(most) / double(size_t(t.width()) * size_t(t.height()))};
}

struct Shot {
  const char* name;
  std::vector<std::string> args;
  const char* mustPrint;     // progress the run shows before the picture
  const char* mustNotPrint;  // progress that would mean the moment was missed
};

class GamePicture : public ::testing::TestWithParam<Shot> {};

TEST_P(GamePicture, ShowsAScene) {
  const Shot& shot = GetParam();
  e2e::TempDir dir(std::string("render_") + shot.name);
  const std::string png = (dir.path / "shot.png").string();
  std::vector<std::string> args = {"--data-dir", STOPLINE_DATA_DIR, "--settings", (dir.path / "s.json").string(),
                                   "--size", "640x360", "--screenshot", png};
  args.insert(args.end(), shot.args.begin(), shot.args.end());
  const e2e::GameRun run = e2e::runGame(args, 300.0, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  ASSERT_NE(run.exitCode, -1) << "the game did not finish:\n" << run.out << run.err;
  if (*shot.mustPrint) {
    EXPECT_NE(run.out.find(shot.mustPrint), std::string::npos) << run.out;
  }
  if (*shot.mustNotPrint) {
    EXPECT_EQ(run.out.find(shot.mustNotPrint), std::string::npos) << run.out;
  }

  std::string error;
  auto picture = engine::Texture::loadPng(png, &error);
  ASSERT_TRUE(picture) << error << "\n" << run.err;
  EXPECT_EQ(picture->width(), 640);
  const PictureStats s = statsOf(*picture);
  EXPECT_GT(s.colours, 60u) << shot.name;
  EXPECT_LT(s.commonestShare, 0.6) << shot.name;
}

INSTANTIATE_TEST_SUITE_P(
    Offscreen, GamePicture,
    ::testing::Values(Shot{"garage", {"--quit-after", "1.5"}, "", "departure"},
                      // Departure puts the bus at the first stop; its passengers are walking in by then.
                      Shot{"boarding",
                           {"--autopilot", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1", "--quit-after", "4"},
                           "departure",
                           "stop served"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
