// The real game refusing to start on a bad command line, a bad data folder or a
// settings path it must not touch: a message naming what is wrong and exit 2.
// And a settings file on a full disk: the mission's progress is not stored, so
// the run fails.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/e2e/game_process.hpp"

namespace {

namespace fs = std::filesystem;

// Binary mode gives the exact bytes for a comparison. A file that cannot be opened reads as an
// empty string, so a deleted file also differs from the text it held.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One row of the table below. `args` is a function because the folder it fills exists only once
// the test body runs, long after the table is built. `name` ends up in both the folder name and
// the test name, so it must be unique and hold only characters that gtest accepts there.
struct BadStart {
  const char* name;
  // Builds what the case needs under `dir` and gives the flags after --headless.
  std::function<std::vector<std::string>(const fs::path& dir)> args;
  // Matched as a substring, so a row can leave out the part of the message that holds the
  // temporary path.
  std::string says;  // stderr holds this
};

class RefusedStart : public ::testing::TestWithParam<BadStart> {};

// Only names a settings path inside the test's folder and creates nothing; a case that wants
// something at that path makes it first. For example, {"--quit-after", "inf"} becomes --settings
// <dir>/settings.json --quit-after inf.
std::vector<std::string> withSettings(const fs::path& dir, std::vector<std::string> more) {
  std::vector<std::string> a = {"--settings", (dir / "settings.json").string()};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

TEST_P(RefusedStart, SaysWhyAndExitsWith2) {
  const BadStart& c = GetParam();
  e2e::TempDir dir(std::string("badstart_") + c.name);
  // This call also writes the case's files, so it has to come after the folder is made and before
  // the game starts.
  const std::vector<std::string> args = c.args(dir.path);
  std::vector<std::string> all = {"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  // Without Errors::expected, runGame would turn each "[error] " line on stderr into a test
  // failure. A game still running after 60 seconds is killed and reports -1, which fails the exit
  // code check.
  const e2e::GameRun run = e2e::runGame(all, 60.0, {}, e2e::Errors::expected);
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("RESULT"), std::string::npos) << run.out;
}

const std::string kPasswd = "root:x:0:0:root:/root:/bin/bash\n";

INSTANTIATE_TEST_SUITE_P(
    Game, RefusedStart,
    ::testing::Values(
        BadStart{"QuitAfterInfinity", [](const fs::path& d) { return withSettings(d, {"--quit-after", "inf"}); },
                 "--quit-after needs a number of seconds, not 'inf'"},
        BadStart{"QuitAfterOverflow", [](const fs::path& d) { return withSettings(d, {"--quit-after", "1e999"}); },
                 "not '1e999'"},
        BadStart{"EmptySettings", [](const fs::path&) { return std::vector<std::string>{"--settings", ""}; },
                 "--settings needs a value, not an empty one"},
        BadStart{"FlagTakenAsValue",
                 [](const fs::path& d) {
                   // Built without withSettings because the order matters: --settings stands
                   // exactly where the value of --data-dir belongs.
                   return std::vector<std::string>{"--data-dir", "--settings", (d / "s.json").string()};
                 },
                 "--data-dir needs a value, not the flag '--settings'"},
        BadStart{"NoDataFolder",
                 [](const fs::path& d) {
                   // The folder exists but is empty, so the refusal is about its contents and not
                   // about a missing path.
                   fs::create_directories(d / "photos");
                   return withSettings(d, {"--data-dir", (d / "photos").string()});
                 },
                 "is no data folder of the game"},
        BadStart{"BusWithoutAutopilot", [](const fs::path& d) { return withSettings(d, {"--bus", "SCHOOL_BUS"}); },
                 "--bus chooses what the autopilot plays: add --autopilot"},
        BadStart{"MissingGameScene",
                 [](const fs::path& d) {
                   fs::create_directories(d / "data" / "scenes");
                   return withSettings(d, {"--data-dir", (d / "data").string(), "--autopilot"});
                 },
                 "scenes/GameScene.json' is missing"},
        BadStart{"UnreadableGameScene",
                 [](const fs::path& d) {
                   fs::create_directories(d / "data" / "scenes");
                   // The JSON stops inside the "objects" array. The unnamed stream is destroyed at
                   // the end of the statement, so the text is on disk before the game is started.
                   std::ofstream(d / "data" / "scenes" / "GameScene.json") << "{\"format\": 1, \"objects\": [";
                   return withSettings(d, {"--data-dir", (d / "data").string(), "--autopilot"});
                 },
                 "scenes/GameScene.json"},
        BadStart{"SettingsIsAFolder",
                 [](const fs::path& d) {
                   fs::create_directories(d / "settings.json");
                   return withSettings(d, {"--quit-after", "1"});
                 },
                 "is a folder, not a settings file"},
        BadStart{"SettingsIsAnotherFile",
                 [](const fs::path& d) {
                   std::ofstream(d / "settings.json") << kPasswd;
                   return withSettings(d, {"--quit-after", "1"});
                 },
                 "is not a settings file of this game; it was left as it is"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedSettings, AFileOfAnotherProgramIsLeftExactlyAsItWas) {
  e2e::TempDir dir("badstart_untouched");
  std::ofstream(dir.path / "passwd") << kPasswd;
  const e2e::GameRun run = e2e::runGame({"--headless", "--autopilot", "--settings", (dir.path / "passwd").string()},
                                        60.0, {}, e2e::Errors::expected);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(slurp(dir.path / "passwd"), kPasswd);
  // The one entry is passwd itself; a backup, temporary or new settings file left beside it would
  // make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// Unlike the refused starts, this run gets as far as playing the mission and fails only when
// storing the result, hence exit code 1 and a RESULT line with status=unsaved.
TEST(FullDisk, AMissionWhoseProgressCannotBeStoredFailsTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "a small file system to fill needs root; not run";
  e2e::TempDir dir("fulldisk");
  const fs::path mnt = dir.path / "small";
  fs::create_directories(mnt);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=32k") != 0)
    GTEST_SKIP() << "could not mount a small file system here (" << std::strerror(errno) << "); not run";
  // Declared after `dir`, so it is destroyed first: the file system is detached before TempDir
  // removes the folder that holds the mount point, also when the test leaves early.
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  {
    std::ofstream fill(mnt / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Up to 16 blocks of 4096 bytes are 64 KiB, twice the 32k mounted. The flush sends each block
    // out at once, so a failed write shows in the stream's state and ends the loop.
    for (int i = 0; i < 16 && fill; ++i) fill << block << std::flush;
  }
  const e2e::GameRun run = e2e::runGame({"--headless", "--autopilot", "--bus", "URBAN_NEW_YORK_BUS", "--mission", "1",
                                         "--quit-after", "1500", "--settings", (mnt / "settings.json").string()},
                                        300.0, {}, e2e::Errors::expected);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("RESULT bus=URBAN_NEW_YORK_BUS mission=1 status=unsaved"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
}

}  // namespace
