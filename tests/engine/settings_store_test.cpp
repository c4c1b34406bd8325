/*
 * Checks that player settings survive being saved, reopened, damaged, refused, interrupted and
 * shared between processes. Most tests drive a SettingsStore on a path in the fixture's temporary
 * folder, then judge it from outside: by the bytes on disk, by the files beside them, and by what
 * a second store reads back. Two FileCalls subclasses sit between store and system, one recording
 * the order of calls and one making chosen calls fail with a given errno. The last tests use real
 * processes instead, forked or spawned, that save at the same time or are killed in the middle of
 * it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "tests/engine/scene_test_types.hpp"

// POSIX leaves this declaration to the program; it is handed to posix_spawn below so the saver
// runs with the test's own environment.
extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads in binary so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, the same as an empty file, so a test that cares about the difference has to check for
// existence separately.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Passes every call on to the system and notes the ones that order a save.
struct TracingCalls : FileCalls {
  std::vector<std::string> trace;
  // Descriptor to file name, filled by open, since write and fsync only get the number. Entries
  // stay after a close; a reused number is overwritten by the next open.
  std::map<int, std::string> names;
  // Any directory becomes "folder", so expected traces do not depend on the temporary directory's
  // name.
  static std::string base(const std::string& p) {
    return fs::is_directory(p) ? "folder" : fs::path(p).filename().string();
  }
  int open(const std::string& path, int flags, int mode) override {
    int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) names[fd] = base(path);
    return fd;
  }
  long write(int fd, const char* data, size_t size) override {
    // Back-to-back writes to one file count as a single entry: the trace shows the order of the
    // steps, not how many calls it took to get the content out.
    if (trace.empty() || trace.back() != "write " + names[fd]) trace.push_back("write " + names[fd]);
    return FileCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    trace.push_back("flush " + names[fd]);
    return FileCalls::fsync(fd);
  }
  int rename(const std::string& from, const std::string& to) override {
    // Noted before the call goes through, so a rename that fails would show up in the trace as
    // well.
    trace.push_back("rename " + base(from) + " " + base(to));
    return FileCalls::rename(from, to);
  }
};

struct SettingsTest : ::testing::Test {
  scenetest::TempDir dir;
  // The fixture does not create "prefs", so tests that save straight away also depend on the store
  // making the missing folder.
  std::string path() const { return (dir.path / "prefs" / "settings.json").string(); }
};

}  // namespace

// The first store lives in its own block, so it is gone before the second one reads the file; what
// is checked below can only have come from disk.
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
    // The refused NaN above went to a key that already had a value, which must stay 0.25; this one
    // goes to a new key, which must not appear at all.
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

TEST_F(SettingsTest, DamagedFileIsMovedAsideUnderANameOfItsOwnAndTheGameStartsFromDefaults) {
  // Files this game could have left: cut short, emptied, or with a broken body.
  const std::vector<std::string> damaged = {
      "", "{\"version\": 1, \"values\": {\"a\": 1", R"({"version": 1, "values": 3})", "{\n \"values\": {\"a\": tru",
      "{", R"({"version": 1})", "  {\"values\": [1]}"};
  std::vector<std::string> backups;
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    dir.file("prefs/settings.json", text);
    SettingsStore s;
    EXPECT_TRUE(s.open(path()));
    EXPECT_TRUE(s.recoveredFromDamage());
    EXPECT_TRUE(s.entries().empty());
    // With nothing usable in it the file is moved, not copied, so the path is free for the fresh
    // save below. A file with some readable keys stays in place instead, as the next test shows.
    EXPECT_FALSE(fs::exists(path()));
    ASSERT_FALSE(s.backupPath().empty());
    EXPECT_EQ(slurp(s.backupPath()), text);  // kept for a look, not lost
    backups.push_back(s.backupPath());
    s.setInt("a", 2);
    ASSERT_TRUE(s.save());
    SettingsStore again;
    again.open(path());
    EXPECT_FALSE(again.recoveredFromDamage());
    EXPECT_EQ(again.getInt("a"), 2);
  }
  // Every damage got its own copy; the newest few are kept.
  EXPECT_EQ(std::set<std::string>(backups.begin(), backups.end()).size(), damaged.size());
  size_t left = 0;
  // rfind with position 0 matches only at the start of the name, so this counts the names that
  // begin with the backup prefix.
  for (const auto& e : fs::directory_iterator(fs::path(path()).parent_path()))
    left += e.path().filename().string().rfind("settings.json.bad-", 0) == 0;
  EXPECT_EQ(left, static_cast<size_t>(SettingsStore::kBackupsKept));
  // Backups are in the order they were made, so the survivors must be the last ones: if three were
  // kept of these seven, indices 4 to 6. The subtraction is unsigned, so the list above must hold
  // at least kBackupsKept texts.
  for (size_t i = damaged.size() - SettingsStore::kBackupsKept; i < damaged.size(); ++i)
    EXPECT_EQ(slurp(backups[i]), damaged[i]);
}

TEST_F(SettingsTest, UnreadableKeysAreSetAsideAndEveryOtherKeyIsKept) {
  // Fourteen keys, six of them usable. "big" and "low" sit exactly on the limits of a 32-bit int
  // and must be kept. 1e39 fits a double but not a float, whose largest value is about 3.4e38;
  // 1e400 exceeds even a double.
  const std::string text = R"({"version": 1, "values": {
    "MISSION_SCHOOL_BUS_3": 1, "volume": 0.5, "TO_LOAD": "GameScene", "big": 2147483647, "low": -2147483648,
    "flag": true, "nothing": null, "list": [1], "table": {"a": 1},
    "tooBigForAFloat": 1e39, "beyond32Bits": 3000000000, "below32Bits": -3000000000,
    "beyondADouble": 1e400, "LAST_SELECTED_VEHICLE": 4}})";
  dir.file("prefs/settings.json", text);
  SettingsStore s;
  ASSERT_TRUE(s.open(path()));
  EXPECT_TRUE(s.recoveredFromDamage());
  EXPECT_EQ(s.getInt("MISSION_SCHOOL_BUS_3"), 1);
  EXPECT_EQ(s.getFloat("volume"), 0.5f);
  EXPECT_EQ(s.getString("TO_LOAD"), "GameScene");
  EXPECT_EQ(s.getInt("big"), 2147483647);
  EXPECT_EQ(s.getInt("low"), -2147483648);
  EXPECT_EQ(s.getInt("LAST_SELECTED_VEHICLE"), 4);
  // Sorted before comparing, so the test does not depend on the order in which the store reports
  // the keys.
  std::vector<std::string> aside = s.keysSetAside();
  std::sort(aside.begin(), aside.end());
  EXPECT_EQ(aside, (std::vector<std::string>{"below32Bits", "beyond32Bits", "beyondADouble", "flag", "list", "nothing",
                                             "table", "tooBigForAFloat"}));
  for (const std::string& k : aside) EXPECT_FALSE(s.has(k)) << k << " never wraps or turns into another value";
  EXPECT_EQ(slurp(s.backupPath()), text);
  EXPECT_EQ(slurp(path()), text) << "the original stays until the next save";

  ASSERT_TRUE(s.save());
  SettingsStore again;
  again.open(path());
  EXPECT_FALSE(again.recoveredFromDamage());
  // The save drops the eight keys set aside, so the file now holds just the six good ones and
  // opens without a recovery.
  EXPECT_EQ(again.entries().size(), 6u);
  EXPECT_EQ(again.getInt("MISSION_SCHOOL_BUS_3"), 1);
}

// The counterpart of the damage tests: content that does not look like this game's must not be
// moved, backed up or overwritten, because the path may point at somebody else's file.
TEST_F(SettingsTest, WhatIsNotASettingsFileOfThisGameIsRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  // Returns a maker that owns its copy of the text, so the table can hold it after the argument is
  // gone. The binary case passes its length of 4 explicitly, as its first byte is a NUL that would
  // otherwise end the string.
  auto text = [](std::string t) { return [t](const std::string& p) { std::ofstream(p, std::ios::binary) << t; }; };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); }},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a system file", text("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n")},
      {"another program's JSON", text(R"({"name": "editor", "values": {"a": 1}})")},
      {"a JSON list", text("[1, 2]")},
      {"binary", text(std::string("\x00\xff\xfe{", 4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder per case, so the count of stray files at the end starts from nothing but
    // settings.json.
    scenetest::TempDir here;
    const std::string p = (here.path / "settings.json").string();
    c.make(p);
    // Only regular files are read: opening a pipe that has no writer would block the test for
    // good.
    const std::string before = fs::is_regular_file(p) ? slurp(p) : "";
    SettingsStore s;
    std::string error;
    EXPECT_FALSE(s.open(p, &error));
    EXPECT_NE(error.find(p), std::string::npos) << error;
    s.setInt("a", 7);
    // After a refused open the store goes on without a file, so saving reports success while the
    // path keeps its old content.
    EXPECT_TRUE(s.save()) << "kept in memory";
    EXPECT_EQ(fs::is_regular_file(p) ? slurp(p) : "", before);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(here.path)) files += e.path().filename() != "settings.json";
    EXPECT_EQ(files, 0u) << "nothing set aside or written beside it";
  }
}

// Lets every call through but the read of the settings file, or the writes.
struct FailingCalls : FileCalls {
  int openError = 0;  // for opening the settings file for reading
  int writeError = 0;
  std::string file;
  int open(const std::string& path, int flags, int mode) override {
    // Matches only the settings file itself, opened for reading; other paths, and opens for
    // writing, go through. O_RDONLY is zero on Linux, so the access mode has to be masked out and
    // compared, not tested as a bit.
    if (openError && path == file && (flags & O_ACCMODE) == O_RDONLY) {
      errno = openError;
      return -1;
    }
    return FileCalls::open(path, flags, mode);
  }
  long write(int fd, const char* data, size_t size) override {
    // Unlike openError this applies to each descriptor, whatever file it belongs to. Setting errno
    // and returning -1 is how the real call reports failure.
    if (writeError) {
      errno = writeError;
      return -1;
    }
    return FileCalls::write(fd, data, size);
  }
};

TEST_F(SettingsTest, AFileThatCannotBeReadIsLeftUntouchedAndReported) {
  {
    SettingsStore s;
    s.open(path());
    s.setInt("MISSION_SCHOOL_BUS_1", 1);
    ASSERT_TRUE(s.save());
  }
  const std::string before = slurp(path());
  // Declared before the store that keeps a pointer to it, so it is destroyed after that store.
  FailingCalls calls;
  calls.file = path();
  calls.openError = EACCES;
  SettingsStore s;
  s.useFileCalls(&calls);
  std::string error;
  EXPECT_FALSE(s.open(path(), &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  EXPECT_FALSE(s.recoveredFromDamage());
  s.setInt("MISSION_SCHOOL_BUS_1", 0);
  // The result is left unchecked; what counts is that the progress on disk is not replaced by a
  // store that never managed to read it.
  s.save();
  EXPECT_EQ(slurp(path()), before);
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsTheOldFile) {
  FailingCalls calls;
  SettingsStore s;
  s.useFileCalls(&calls);
  s.open(path());
  s.setInt("LAST_SELECTED_VEHICLE", 4);
  ASSERT_TRUE(s.save());
  const std::string before = slurp(path());
  // The store holds a pointer to calls, so changing the field here takes effect at its next write.
  // The save above ran with 0 and went through.
  calls.writeError = ENOSPC;
  s.setInt("LAST_SELECTED_VEHICLE", 9);
  EXPECT_FALSE(s.save());
  EXPECT_EQ(s.failedSaves(), 1u);
  // The system's own reason has to reach the message, so errno must survive the store's clean-up
  // after the failed write.
  EXPECT_NE(s.lastSaveError().find(std::strerror(ENOSPC)), std::string::npos) << s.lastSaveError();
  EXPECT_EQ(slurp(path()), before);
  for (const auto& e : fs::directory_iterator(fs::path(path()).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file left behind";
  SettingsStore reread;
  reread.open(path());
  EXPECT_EQ(reread.getInt("LAST_SELECTED_VEHICLE"), 4);
}

TEST_F(SettingsTest, AFailedSaveIsShownToThePlayerForAWhile) {
  // This test uses the engine's own settings store, which is shared state, so the engine is reset
  // before and after.
  Engine::get().reset();
  FailingCalls calls;
  SettingsStore& store = Engine::get().settings();
  store.useFileCalls(&calls);
  store.open(path());
  Engine::get().scenes().setActive(std::make_unique<Scene>("notice"));
  Engine::get().frame(0.02);
  EXPECT_EQ(Engine::get().notice(), "");
  calls.writeError = ENOSPC;
  store.setInt("MISSION_SCHOOL_BUS_1", 1);
  EXPECT_FALSE(store.save());
  Engine::get().frame(0.02);
  EXPECT_NE(Engine::get().notice().find("could not be saved"), std::string::npos) << Engine::get().notice();
  // Runs one second past the notice's lifetime in half-second frames: were it 4 seconds, ten
  // frames would pass 5 seconds of game time.
  for (double t = 0; t < Engine::kNoticeSeconds + 1.0; t += 0.5) Engine::get().frame(0.5);
  EXPECT_EQ(Engine::get().notice(), "");
  // The store belongs to the engine and outlives this function, while calls is a local, so the
  // pointer must be taken out before returning. The checks above are EXPECTs, which do not return
  // early and skip this.
  store.useFileCalls(nullptr);
  store.open("");
  Engine::get().reset();
}

TEST_F(SettingsTest, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "a small file system to fill needs root; not run";
  const fs::path mnt = dir.path / "small";
  fs::create_directories(mnt);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "could not mount a small file system here (" << std::strerror(errno) << "); not run";
  // Unmounts on each way out, a failed ASSERT included. It is declared before the stores, so it
  // runs after they are gone, and before the fixture's folder is destroyed. MNT_DETACH lets it
  // succeed even if something in there is still open.
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  const std::string file = (mnt / "settings.json").string();
  SettingsStore s;
  s.open(file);
  s.setInt("MISSION_SCHOOL_BUS_1", 1);
  ASSERT_TRUE(s.save());
  const std::string before = slurp(file);
  {
    std::ofstream fill(mnt / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Up to 256 KiB into a 64 KiB file system. Flushing each block makes the stream fail as soon
    // as the disk refuses one, which ends the loop.
    for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
  }
  s.setString("payload", std::string(32768, 'p'));
  EXPECT_FALSE(s.save());
  EXPECT_EQ(s.failedSaves(), 1u);
  EXPECT_EQ(slurp(file), before);
  SettingsStore reread;
  EXPECT_TRUE(reread.open(file));
  EXPECT_FALSE(reread.recoveredFromDamage());
  EXPECT_EQ(reread.getInt("MISSION_SCHOOL_BUS_1"), 1);
}

// Each copy only sets keys of its own, a0 to a149 or b0 to b149. A save that wrote just what its
// process holds in memory would erase the other's keys, so the final count of 300 proves that
// saves merge.
TEST_F(SettingsTest, TwoRunningCopiesSavingOneFileKeepEachOthersProgress) {
  constexpr int kSaves = 150;
  std::vector<pid_t> children;
  for (const char* who : {"a", "b"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SettingsStore s;
      s.open(path());
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) {
        s.setInt(std::string(who) + std::to_string(i), 1);
        failed += !s.save();
      }
      // _exit ends the child here, without the fixture's destructors or the rest of the test run,
      // which belong to the parent.
      _exit(failed == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  // Meanwhile every read finds a whole file.
  int reads = 0;
  for (;; ++reads) {
    int status = 0;
    bool running = false;
    for (pid_t c : children) running |= waitpid(c, &status, WNOHANG) == 0;
    // The file may not exist until one of the children has saved, so a failed open is skipped.
    // Whatever does open must parse as complete JSON, even in the middle of a save.
    std::ifstream in(path(), std::ios::binary);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      EXPECT_TRUE(nlohmann::json::accept(ss.str())) << "read " << reads;
    }
    if (!running) break;
  }
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save of both copies succeeded";
  }
  SettingsStore s;
  s.open(path());
  int missing = 0;
  for (const char* who : {"a", "b"})
    for (int i = 0; i < kSaves; ++i) missing += s.getInt(std::string(who) + std::to_string(i)) != 1;
  EXPECT_EQ(missing, 0);
}

// The order is what protects the file in a power cut: content is flushed before the rename, so the
// name never points at unwritten data, and the folder is flushed last so the rename itself is on
// disk.
TEST_F(SettingsTest, SaveWritesFlushesRenamesThenFlushesTheFolder) {
  TracingCalls calls;
  SettingsStore s;
  s.useFileCalls(&calls);
  s.open(path());
  s.setInt("LAST_SELECTED_VEHICLE", 4);
  ASSERT_TRUE(s.save());
  ASSERT_EQ(calls.trace.size(), 4u) << ::testing::PrintToString(calls.trace);
  // "write " is six characters, so the rest is the temporary file's name, which the test learns
  // from the trace instead of assuming it.
  const std::string tmp = calls.trace[0].substr(6);
  EXPECT_NE(tmp, "settings.json") << "never written in place";
  EXPECT_EQ(calls.trace, (std::vector<std::string>{"write " + tmp, "flush " + tmp,
                                                    "rename " + tmp + " settings.json", "flush folder"}));
}

// A save that would write what the file holds touches nothing, but still takes
// in what another copy saved meanwhile.
TEST_F(SettingsTest, SavingWhatIsAlreadyStoredWritesNothing) {
  TracingCalls calls;
  SettingsStore s;
  s.useFileCalls(&calls);
  s.open(path());
  s.setInt("LAST_SELECTED_VEHICLE", 4);
  ASSERT_TRUE(s.save());
  calls.trace.clear();
  s.setInt("LAST_SELECTED_VEHICLE", 4);
  ASSERT_TRUE(s.save());
  // The trace covers writes, flushes and renames; opening and reading the file leaves no entry, so
  // the store is free to look at it.
  EXPECT_TRUE(calls.trace.empty()) << ::testing::PrintToString(calls.trace);
  {
    // Uses its own default calls, so its save does not show up in the trace.
    SettingsStore other;
    other.open(path());
    other.setInt("OTHER", 7);
    ASSERT_TRUE(other.save());
  }
  ASSERT_TRUE(s.save());
  EXPECT_EQ(s.getInt("OTHER"), 7);
  EXPECT_TRUE(calls.trace.empty()) << ::testing::PrintToString(calls.trace);
  s.setInt("LAST_SELECTED_VEHICLE", 5);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(calls.trace.size(), 4u);
  SettingsStore back;
  back.open(path());
  EXPECT_EQ(back.getInt("LAST_SELECTED_VEHICLE"), 5);
  EXPECT_EQ(back.getInt("OTHER"), 7);
}

TEST_F(SettingsTest, KillingTheProcessWhileItSavesNeverLeavesAFileThatFailsToLoad) {
  {
    SettingsStore s;
    s.open(path());
    // -1 is neither a round number nor the fallback of -2 used below, so a leftover start value
    // and a missing key can be told apart.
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
        // One byte after the first save tells the parent that this round is on disk; the later
        // saves run on unannounced until the kill.
        if (i == 0) {
          const char c = saved ? 1 : 0;
          if (write(ready[1], &c, 1) != 1) _exit(3);
        }
      }
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking.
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
    // Only the fixed part is compared, as the counter behind it depends on which save the kill let
    // through.
    EXPECT_EQ(s.getString("payload").substr(0, big.size()), big);
  }
}

// The saver program killed a few hundred times at random moments: the file
// always reads back whole, holding the last round the saver reported or the one
// it was saving when it died, never an older one and never a mix.
TEST_F(SettingsTest, ASaverKilledAtRandomMomentsLeavesTheOldOrTheNewFile) {
  constexpr int kKills = 300;
  const std::string saver = std::string(STOPLINE_BIN_DIR) + "/settings_saver";
  ASSERT_TRUE(fs::exists(saver)) << saver;
  fs::create_directories(fs::path(path()).parent_path());
  // A fixed seed repeats the same pauses on each run, though where in a save they land still
  // varies.
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> pause(0, 8000);  // microseconds after the first save
  // reported starts at 0 because a saver without a file begins with round 1.
  int reported = 0, oldSeen = 0, newSeen = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The saver's standard output becomes the pipe, so the rounds it prints arrive here.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string file = path();
    char* argv[] = {const_cast<char*>(saver.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, saver.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write end, or the draining loop after the kill would never see
    // the end of the pipe.
    close(out[1]);
    // Wait for its first save, then let it run a moment into the next ones.
    std::string said;
    char buf[4096];
    while (said.find('\n') == std::string::npos) {
      const ssize_t n = read(out[0], buf, sizeof buf);
      ASSERT_GT(n, 0) << "the saver stopped before its first save";
      said.append(buf, static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    // The loop variable hides the function of the same name, hence the leading colons.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // What the saver printed before it died stays in the pipe, so it is read out here to find the
    // newest round reported.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself with " << status;
    // The last complete line is the last round it reported saved.
    said.erase(said.find_last_of('\n') + 1);
    said.pop_back();
    const int last = std::stoi(said.substr(said.find_last_of('\n') + 1));
    ASSERT_GT(last, reported) << "rounds go on from what the file held";
    reported = last;

    SettingsStore s;
    ASSERT_TRUE(s.open(path())) << "kill " << kill;
    ASSERT_FALSE(s.recoveredFromDamage()) << "kill " << kill;
    const int round = s.getInt("round", -1);
    // The saver prints after saving, so a kill between the two leaves the file one round ahead of
    // the report.
    ASSERT_TRUE(round == last || round == last + 1) << "kill " << kill << ": reported " << last << ", file " << round;
    // The payload ends in its round number, so a file mixing two saves would not match.
    ASSERT_EQ(s.getString("payload"), std::string(20000, 'x') + std::to_string(round)) << "kill " << kill;
    (round == last ? oldSeen : newSeen)++;
    // The next saver continues from the file, not from the report: with 8 reported and 9 stored,
    // its first line is 10.
    reported = round;
  }
  // Reached only when each kill passed the ASSERTs above, which return on failure; that is why the
  // damaged count is fixed text.
  std::printf("kill test: %d kills, file held the last reported round %d times and the round in flight %d times, "
              "0 damaged\n", kKills, oldSeen, newSeen);
}
