#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/settings_store.hpp"
#include "tests/engine/scene_test_types.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Passes every call on to the system and notes the ones that order a save.
struct TracingCalls : FileCalls {
  std::vector<std::string> trace;
  std::map<int, std::string> names;
  static std::string base(const std::string& p) {
    return fs::is_directory(p) ? "folder" : fs::path(p).filename().string();
  }
  int open(const std::string& path, int flags, int mode) override {
    int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) names[fd] = base(path);
    return fd;
  }
  long write(int fd, const char* data, size_t size) override {
    if (trace.empty() || trace.back() != "write " + names[fd]) trace.push_back("write " + names[fd]);
    return FileCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    trace.push_back("flush " + names[fd]);
    return FileCalls::fsync(fd);
  }
  int rename(const std::string& from, const std::string& to) override {
    trace.push_back("rename " + base(from) + " " + base(to));
    return FileCalls::rename(from, to);
  }
};

struct SettingsTest : ::testing::Test {
  scenetest::TempDir dir;
  std::string path() const { return (dir.path / "prefs" / "settings.json").string(); }
};

}  // namespace

TEST_F(SettingsTest, ValuesSurviveSaveAndReopen) {
  {
    SettingsStore s;
    s.open(path());
    s.setInt("MISSION_BUS_1", 3);
    s.setFloat("volume", 0.25f);
    s.setString("TO_LOAD", "GameScene");
    s.setString("quote", "a \"b\"\n\xc3\xa9");
    s.setInt("gone", 1);
    s.remove("gone");
    // Not storable in JSON: refused, so the file does not read back as damaged.
    s.setFloat("volume", std::nanf(""));
    s.setFloat("gain", std::numeric_limits<float>::infinity());
    ASSERT_TRUE(s.save());
  }
  SettingsStore s;
  s.open(path());
  EXPECT_FALSE(s.recoveredFromDamage());
  EXPECT_EQ(s.getInt("MISSION_BUS_1"), 3);
  EXPECT_EQ(s.getFloat("volume"), 0.25f);
  EXPECT_EQ(s.getString("TO_LOAD"), "GameScene");
  EXPECT_EQ(s.getString("quote"), "a \"b\"\n\xc3\xa9");
  EXPECT_FALSE(s.has("gone"));
  EXPECT_FALSE(s.has("gain"));
  // A key of another type reads as the fallback, not as a converted value.
  EXPECT_EQ(s.getInt("TO_LOAD", -1), -1);
  EXPECT_EQ(s.getString("MISSION_BUS_1", "x"), "x");
}

TEST_F(SettingsTest, DamagedFileIsMovedAsideAndTheGameStartsFromDefaults) {
  const std::vector<std::string> damaged = {
      "", "{\"version\": 1, \"values\": {\"a\": 1", "[1, 2]", R"({"version": 1, "values": 3})",
      R"({"version": 1, "values": {"a": [1]}})", std::string("\x00\xff\xfe", 3)};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    fs::create_directories(fs::path(path()).parent_path());
    std::ofstream(path(), std::ios::binary) << text;
    SettingsStore s;
    s.open(path());
    EXPECT_TRUE(s.recoveredFromDamage());
    EXPECT_TRUE(s.entries().empty());
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_EQ(slurp(path() + ".bad"), text);  // kept for a look, not lost
    s.setInt("a", 2);
    ASSERT_TRUE(s.save());
    SettingsStore again;
    again.open(path());
    EXPECT_FALSE(again.recoveredFromDamage());
    EXPECT_EQ(again.getInt("a"), 2);
  }
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsTheOldFile) {
  SettingsStore s;
  s.open(path());
  s.setInt("LAST_SELECTED_VEHICLE", 4);
  ASSERT_TRUE(s.save());
  const std::string before = slurp(path());
  // Tests run as root, so permissions would not stop the write: a folder in the
  // place of the temporary file does.
  fs::create_directories(path() + ".tmp");
  s.setInt("LAST_SELECTED_VEHICLE", 9);
  EXPECT_FALSE(s.save());
  EXPECT_EQ(slurp(path()), before);
  SettingsStore reread;
  reread.open(path());
  EXPECT_EQ(reread.getInt("LAST_SELECTED_VEHICLE"), 4);
}

TEST_F(SettingsTest, SaveWritesFlushesRenamesThenFlushesTheFolder) {
  TracingCalls calls;
  SettingsStore s;
  s.useFileCalls(&calls);
  s.open(path());
  s.setInt("LAST_SELECTED_VEHICLE", 4);
  ASSERT_TRUE(s.save());
  ASSERT_EQ(calls.trace.size(), 4u) << ::testing::PrintToString(calls.trace);
  const std::string tmp = calls.trace[0].substr(6);
  EXPECT_NE(tmp, "settings.json") << "never written in place";
  EXPECT_EQ(calls.trace, (std::vector<std::string>{"write " + tmp, "flush " + tmp,
                                                    "rename " + tmp + " settings.json", "flush folder"}));
}

TEST_F(SettingsTest, KillingTheProcessWhileItSavesNeverLeavesAFileThatFailsToLoad) {
  {
    SettingsStore s;
    s.open(path());
    s.setInt("round", -1);
    ASSERT_TRUE(s.save());
  }
  const std::string big(20000, 'x');  // long enough that a write is caught mid-way
  for (int round = 0; round < 25; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      SettingsStore s;
      s.open(path());
      for (int i = 0;; ++i) {
        s.setInt("round", round);
        s.setString("payload", big + std::to_string(i));
        const bool saved = s.save();
        if (i == 0) {
          const char c = saved ? 1 : 0;
          if (write(ready[1], &c, 1) != 1) _exit(3);
        }
      }
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 1) << "the child could not save";
    // Somewhere inside one of the following saves.
    std::this_thread::sleep_for(std::chrono::microseconds(100 + 397 * round % 3000));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    SettingsStore s;
    s.open(path());
    ASSERT_FALSE(s.recoveredFromDamage()) << "round " << round;
    EXPECT_EQ(s.getInt("round", -2), round);  // at least the first save of this round landed
    EXPECT_EQ(s.getString("payload").substr(0, big.size()), big);
  }
}
