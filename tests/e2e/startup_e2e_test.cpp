// The real start of the game: splash, loading screen, garage; and --scene,
// which still opens any scene directly.
#include <regex>

#include "tests/e2e/game_process.hpp"

namespace {

// The scenes in the order they became active, from the --timings line.
std::vector<std::string> scenesOf(const std::string& out) {
  // The match results point into the string they were made from, so the captured text is copied to
  // a string of its own, which has to live as long as the iterators that walk it.
  std::smatch m;
  std::vector<std::string> names;
  // Output without the field gives an empty list, so a test's comparison fails and prints the
  // output.
  if (!std::regex_search(out, m, std::regex(" scenes=(\\S+)"))) return names;
  const std::string list = m[1];
  const std::regex item("([A-Za-z]+)@[0-9.]+");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

std::vector<std::string> args(const e2e::TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> a = {"--headless", "--timings", "--data-dir", STOPLINE_DATA_DIR, "--settings",
                                (dir.path / "settings.json").string()};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

}  // namespace

TEST(StartUp, SplashThenLoadingThenTheGarage) {
  e2e::TempDir dir("startup_chain");
  const e2e::GameRun run = e2e::runGame(args(dir, {"--quit-after", "4"}), 120.0);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(scenesOf(run.out), (std::vector<std::string>{"Splash", "Loading", "GameScene"})) << run.out;
  // The streams are joined so that the line counts on either one. The direct start below expects
  // it to be absent.
  EXPECT_NE((run.out + run.err).find("Device Supported Quality: "), std::string::npos) << run.err;
  // The garage was reached and shown.
  EXPECT_EQ(run.out.find("garage_s=-1"), std::string::npos) << run.out;
  const nlohmann::json stored = e2e::storedValues(dir.path / "settings.json");
  // The fallbacks, an empty string and -1, differ from the expected values, so a key that was
  // never stored fails here.
  EXPECT_EQ(stored.value("TO_LOAD", std::string()), "GameScene") << stored.dump();
  EXPECT_EQ(stored.value("JA_VOOU_UMA_MISSAO", -1), 0) << stored.dump();
}

TEST(StartUp, NamedSceneStartsDirectly) {
  e2e::TempDir dir("startup_direct");
  const e2e::GameRun run = e2e::runGame(args(dir, {"--scene", "GameScene", "--quit-after", "1"}), 120.0);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(scenesOf(run.out), std::vector<std::string>{"GameScene"}) << run.out;
  EXPECT_EQ((run.out + run.err).find("Device Supported Quality: "), std::string::npos);
}
