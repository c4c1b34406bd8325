/*
 * Holds typed settings in memory and keeps them in step with one JSON file. Opening reads and
 * decodes the file, and sets damaged content aside as a backup; getters and setters then work on
 * memory alone, and setters and removals also note the key as changed. Saving takes a lock, reads
 * the file again, lays the changed keys over what is there and replaces the file by a rename. Open
 * has to come first, since without a path a save succeeds without writing. File contents go
 * through a replaceable set of calls, while checks such as stat and the locking go straight to the
 * system.
 */
#include "engine/settings_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/platform/host.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Written into each file as "version"; decode does not look at it.
constexpr int kFormatVersion = 1;
// Far above any file the game writes: something this big is not ours.
constexpr size_t kMaxFileSize = 16u << 20;

// Carries on after a partial write from where it stopped and repeats a call that a signal
// interrupted. On false, errno is still that of the failed write, which save reports.
bool writeAll(FileCalls& calls, int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    long n = calls.write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

// Reads at most kMaxFileSize + 1 bytes; false with errno set on a read error.
bool readAll(FileCalls& calls, int fd, std::string& out) {
  char buf[65536];
  // Stops once the text is over the limit, so a huge file is not loaded whole. Reading on at
  // exactly the limit lets readDisk tell a file of that size from a larger one.
  while (out.size() <= kMaxFileSize) {
    long n = calls.read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// Meant for modes that are not regular files, as the last line takes that for granted. Symbolic
// links do not show up here, because stat follows them.
const char* kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
  if (S_ISFIFO(m)) return "a pipe";
  if (S_ISSOCK(m)) return "a socket";
  return "not a regular file";
}

// The game writes `{` and then "version" (older builds: "values") first.
bool looksLikeOurs(const std::string& text) {
  // Checks only the start, so a file that begins properly but is cut off later still counts as
  // ours and goes on to be handled as damaged. A bare {} does not pass, because neither key
  // follows the brace.
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return true;  // empty: nothing that could be lost
  if (text[i] != '{') return false;
  i = text.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string::npos) return true;  // cut short right after the brace
  return text.compare(i, 9, "\"version\"") == 0 || text.compare(i, 8, "\"values\"") == 0;
}

// A number too large for a double is valid JSON but stops the parser; written
// as null it becomes one unreadable key instead of an unreadable file.
std::string withoutHugeNumbers(const std::string& text) {
  // Copies the text while tracking whether it is inside a string, so digits within keys and string
  // values stay untouched. {"a": 1e999} becomes {"a": null}, and decode then sets only "a" aside.
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      out += c;
      // Takes the escaped character along with its backslash; otherwise the quote in \" would seem
      // to end the string.
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t j = i + 1;
      while (j < text.size() && std::strchr("0123456789.eE+-", text[j])) ++j;
      const std::string token = text.substr(i, j - i);
      const double v = std::strtod(token.c_str(), nullptr);
      // strtod gives infinity for a number beyond the range of a double. Other tokens are copied
      // as they were written, so no digits are lost.
      out += std::isfinite(v) ? token : "null";
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// UTC and of fixed width, so comparing two stamps as text compares their times. It holds no dash,
// which keepBackup relies on to split off the counter.
std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%dT%H%M%SZ", &tm);
  return b;
}
}  // namespace

int FileCalls::open(const std::string& path, int flags, int mode) { return ::open(path.c_str(), flags, mode); }
long FileCalls::read(int fd, char* data, size_t size) { return ::read(fd, data, size); }
long FileCalls::write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::close(int fd) { return ::close(fd); }
int FileCalls::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileCalls::unlink(const std::string& path) { return ::unlink(path.c_str()); }
FileCalls& FileCalls::system() {
  // Created on first use, so it is ready for a store that is itself a global object. It holds no
  // state, and all stores can share it.
  static FileCalls calls;
  return calls;
}

// Takes XDG_DATA_HOME, then .local/share under HOME, then the temporary folder. A variable that is
// set but empty counts as not set.
std::string SettingsStore::defaultPath(const std::string& folder) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path base;
  if (xdg && *xdg) base = xdg;
  else if (home && *home) base = fs::path(home) / ".local" / "share";
  else base = fs::temp_directory_path();
  return (base / folder / "settings.json").string();
}

// Sorts what is at the path into absent, refused or ours, and fills in why for a refusal. Ours
// means only that the size and the beginning fit; whether the text parses is left to decode.
SettingsStore::Read SettingsStore::readDisk() const {
  Read r;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    // A missing folder on the way counts as a missing file: on a first run neither exists yet.
    if (errno == ENOENT || errno == ENOTDIR) return r;
    r.state = Disk::refused;
    r.why = std::string("cannot be read: ") + std::strerror(errno);
    return r;
  }
  // Checked before opening, because opening a pipe for reading would wait until someone writes to
  // it.
  if (!S_ISREG(st.st_mode)) {
    r.state = Disk::refused;
    r.why = std::string("is ") + kindOf(st.st_mode) + ", not a settings file";
    return r;
  }
  int fd = calls_->open(path_, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    r.state = Disk::refused;
    r.why = std::string("cannot be read: ") + std::strerror(errno);
    return r;
  }
  const bool ok = readAll(*calls_, fd, r.text);
  // Kept before close, which may set errno itself.
  const int err = errno;
  calls_->close(fd);
  if (!ok) {
    r.state = Disk::refused;
    r.why = std::string("cannot be read: ") + std::strerror(err);
  } else if (r.text.size() > kMaxFileSize || !looksLikeOurs(r.text)) {
    r.state = Disk::refused;
    r.why = "is not a settings file of this game";
  } else {
    r.state = Disk::ours;
  }
  return r;
}

// Both failures return before anything is put into the map. After that, single bad values do not
// fail the call; their keys go to aside and the rest is kept.
bool SettingsStore::decode(const std::string& text, std::map<std::string, Entry>& into,
                           std::vector<std::string>& aside, std::string& why) const {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(withoutHugeNumbers(text));
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  if (!j.is_object() || !j.contains("values") || !j["values"].is_object()) {
    why = "no \"values\" object";
    return false;
  }
  for (auto it = j["values"].begin(); it != j["values"].end(); ++it) {
    const auto& v = it.value();
    // Has to be tested before is_number_integer, which is true for unsigned numbers too; reading a
    // very large one as int64_t would change its value. 5 arrives here, -5 in the next branch, and
    // 3000000000 is over INT_MAX and goes aside.
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(INT_MAX)) into[it.key()] = static_cast<int>(u);
      else aside.push_back(it.key());
    } else if (v.is_number_integer()) {
      const auto i = v.get<int64_t>();
      if (i >= INT_MIN && i <= INT_MAX) into[it.key()] = static_cast<int>(i);
      else aside.push_back(it.key());
    } else if (v.is_number_float()) {
      const double d = v.get<double>();
      // 1e300 is a fine double but does not fit a float, so its key goes aside instead of turning
      // into infinity.
      if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) into[it.key()] = static_cast<float>(d);
      else aside.push_back(it.key());
    } else if (v.is_string()) {
      into[it.key()] = v.get<std::string>();
    } else {
      // Reached by true, false, null, arrays and objects, including the nulls put in by
      // withoutHugeNumbers.
      aside.push_back(it.key());
    }
  }
  return true;
}

// Moves the file away when all of it is unusable, or copies it when it stays in use. Returns the
// backup's path, or an empty string if none could be made.
std::string SettingsStore::keepBackup(bool move) {
  const fs::path file(path_);
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = file.filename().string() + ".bad-";
  // Names sort by time stamp, then by a number counting up within one second.
  auto order = [&](const std::string& p) {
    const std::string rest = fs::path(p).filename().string().substr(prefix.size());
    const size_t dash = rest.find('-');
    // A name without a counter ranks as 1. The counter is compared as a number, so -10 comes after
    // -9.
    return std::make_pair(rest.substr(0, dash), dash == std::string::npos ? 1 : std::atoi(rest.c_str() + dash + 1));
  };
  std::error_code ec;
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string f = e.path().filename().string();
    if (f.compare(0, prefix.size(), prefix) == 0) kept.push_back(e.path().string());
  }
  const std::string stamp = timeStamp();
  int n = 0;
  // Goes by the highest counter of this second, not by how many files there are. With none the
  // name has no suffix, after that one comes -2, then -3. A free name matters because rename would
  // silently replace an existing backup.
  for (const std::string& k : kept)
    if (order(k).first == stamp) n = std::max(n, order(k).second);
  const std::string name = path_ + ".bad-" + stamp + (n == 0 ? "" : "-" + std::to_string(n + 1));
  if (move) {
    if (calls_->rename(path_, name) != 0) return {};
  } else if (!fs::copy_file(path_, name, ec)) {
    return {};
  }
  persistFiles();
  kept.push_back(name);
  std::sort(kept.begin(), kept.end(), [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
  // Deletes the oldest beyond kBackupsKept: with seven files and a limit of five, indexes 0 and 1
  // go. Adding on the left avoids the unsigned wrap that size() - kBackupsKept would have with
  // fewer files.
  for (size_t i = 0; i + kBackupsKept < kept.size(); ++i) fs::remove(kept[i], ec);
  return name;
}

// Starts over for the new path, dropping unsaved changes; the failed save count and message carry
// on. Only a refused file gives false: an absent or damaged one still leaves a usable store.
bool SettingsStore::open(const std::string& path, std::string* error) {
  path_ = path;
  values_.clear();
  changed_.clear();
  cleared_ = false;
  recovered_ = false;
  setAside_.clear();
  backup_.clear();
  if (path_.empty()) return true;

  Read disk = readDisk();
  if (disk.state == Disk::refused) {
    const std::string why = "settings file '" + path_ + "' " + disk.why + "; it was left as it is";
    logError(why);
    if (error) *error = why;
    path_.clear();  // nothing of this run may land on it
    return false;
  }
  if (disk.state == Disk::absent) return true;

  std::string problem;
  if (!decode(disk.text, values_, setAside_, problem)) {
    values_.clear();
    setAside_.clear();
    recovered_ = true;
    // Once moved, the path is free, and the next save creates a new file there.
    backup_ = keepBackup(true);
    if (backup_.empty())
      logError("settings file '", path_, "' is damaged (", problem, ") and could not be moved aside; starting from defaults");
    else
      logError("settings file '", path_, "' is damaged (", problem, "); moved aside as '", backup_,
               "', starting from defaults");
    return true;
  }
  if (!setAside_.empty()) {
    recovered_ = true;
    // A copy, as the file still serves. It has to be made now, because the next save writes only
    // keys that could be read and the others would be gone.
    backup_ = keepBackup(false);
    std::string keys;
    for (const std::string& k : setAside_) keys += (keys.empty() ? "'" : ", '") + k + "'";
    logError("settings file '", path_, "': ", keys, " could not be read (a value of another type or out of range)",
             " and start from defaults; the other keys are kept; the file as it was is kept as '", backup_, "'");
  }
  return true;
}

// The stored type must match, as nothing is converted: a key set with setFloat gives the fallback
// here, even if it holds 3.0. The other two getters work the same way.
int SettingsStore::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}
float SettingsStore::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}
std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}
// Marks the key even if the value is the same; save compares the whole text and skips a needless
// write.
void SettingsStore::setInt(const std::string& key, int v) {
  values_[key] = v;
  changed_.insert(key);
}
void SettingsStore::setFloat(const std::string& key, float v) {
  // JSON has no NaN or infinity: written, it would read back as damage.
  if (!std::isfinite(v)) {
    logError("settings key '", key, "': ", v, " is not a storable number; the old value stays");
    return;
  }
  values_[key] = v;
  changed_.insert(key);
}
void SettingsStore::setString(const std::string& key, const std::string& v) {
  values_[key] = v;
  changed_.insert(key);
}
void SettingsStore::remove(const std::string& key) {
  values_.erase(key);
  // Marked even though it is gone from memory: without this, save would take the key back from the
  // file.
  changed_.insert(key);
}
void SettingsStore::clear() {
  values_.clear();
  changed_.clear();
  // Tells save not to merge, or the keys still on disk would come back. Keys set after this are
  // saved as usual.
  cleared_ = true;
}

// Leaves changed_ and cleared_ alone, so the next save tries the same changes again.
bool SettingsStore::failSave(const std::string& why) {
  ++failedSaves_;
  lastSaveError_ = why;
  logError("settings could not be saved to '", path_, "': ", why);
  return false;
}

// Also updates memory: after the merge, getters may return values that another running copy saved.
bool SettingsStore::save() {
  if (path_.empty()) return true;
  const fs::path target(path_);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  FileCalls& io = *calls_;

  // One saver at a time per file; the lock file stays, the settings file is replaced.
  const int lockFd = io.open(path_ + ".lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd < 0) return failSave(std::string("lock: ") + std::strerror(errno));
  while (::flock(lockFd, LOCK_EX) != 0)
    if (errno != EINTR) {
      const int err = errno;
      io.close(lockFd);
      return failSave(std::string("lock: ") + std::strerror(err));
    }
  // Releases the lock on each way out below, including the early returns.
  struct Unlock {
    FileCalls& io;
    int fd;
    ~Unlock() { io.close(fd); }  // closing drops the lock
  } unlock{io, lockFd};

  // Another running copy may have saved since: its keys stay, ours go on top.
  std::string onDisk;
  bool readBack = false;
  if (!cleared_) {
    Read disk = readDisk();
    // What is at the path may have changed since open; a foreign file is left alone and the save
    // fails.
    if (disk.state == Disk::refused) return failSave("the file there " + disk.why);
    std::map<std::string, Entry> theirs;
    std::vector<std::string> aside;
    std::string why;
    if (disk.state == Disk::ours && decode(disk.text, theirs, aside, why)) {
      // If memory has a = 1 and a changed b = 5, and the file now has a = 9 and c = 3, the result
      // is a = 9, b = 5, c = 3.
      for (auto& [k, v] : theirs)
        if (!changed_.count(k)) values_[k] = v;
      // A key that is neither changed here nor in the file any more was removed by another copy,
      // so it goes here too. Without this step each save would bring it back.
      for (auto it = values_.begin(); it != values_.end();)
        it = (!changed_.count(it->first) && !theirs.count(it->first)) ? values_.erase(it) : std::next(it);
      onDisk = std::move(disk.text);
      readBack = true;
    }
  }

  nlohmann::ordered_json vals = nlohmann::ordered_json::object();
  // Keys come out of the map sorted, so equal settings give equal text, which the comparison below
  // needs. A float is written with a decimal point, 2.0 and not 2, and so is read back as a float.
  for (auto& kv : values_) std::visit([&](auto&& x) { vals[kv.first] = x; }, kv.second);
  nlohmann::ordered_json doc;
  doc["version"] = kFormatVersion;
  doc["values"] = std::move(vals);
  const std::string text = doc.dump(1) + "\n";
  // Saving what the file already holds (a key set to the value it had) writes
  // nothing: each write waits for the disk twice.
  if (readBack && onDisk == text) {
    // cleared_ needs no reset here: readBack is true only if it was false.
    changed_.clear();
    return true;
  }

  // A name of its own per save: two savers never write into one temporary file.
  const std::string tmp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++saveCounter_);
  // O_EXCL makes the open fail if the name is already taken, rather than write into a file left
  // from earlier.
  int fd = io.open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return failSave(std::strerror(errno));
  // The data is flushed before the rename, so a crash cannot leave the settings name on a file
  // whose contents never reached the disk.
  bool ok = writeAll(io, fd, text) && io.fsync(fd) == 0;
  int err = errno;
  // close stands first so that it runs even after a failed write.
  ok = (io.close(fd) == 0) && ok;
  if (!ok) {
    io.unlink(tmp);
    return failSave(std::strerror(err));
  }
  // The temporary file lies in the same folder, hence normally on the same file system, where
  // rename swaps the file in one step. Until then the old settings stay complete.
  if (io.rename(tmp, path_) != 0) {
    err = errno;
    io.unlink(tmp);
    return failSave(std::strerror(err));
  }
  // The rename is durable only once the folder is flushed.
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  int dfd = io.open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // Failing to open or flush the folder does not fail the save, as the new file is already in
  // place under its name.
  if (dfd >= 0) {
    io.fsync(dfd);
    io.close(dfd);
  }
  persistFiles();
  // Forgotten only now that the file is replaced; the failure paths above return with both still
  // set.
  changed_.clear();
  cleared_ = false;
  return true;
}

}  // namespace engine
