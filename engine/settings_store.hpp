#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// The file calls the store makes. The default goes straight to the system; a
// test can put its own in to watch their order or make one of them fail.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int open(const std::string& path, int flags, int mode);
  virtual long read(int fd, char* data, size_t size);
  virtual long write(int fd, const char* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int unlink(const std::string& path);
  static FileCalls& system();
};

// Typed key-value settings kept in one JSON file in the per-user data folder
// (docs/settings-format.md). Saved by atomic replace under a lock, merged with
// what another running copy saved meanwhile. Keys that cannot be read are set
// aside with a time-stamped copy of the file; a file that is not one this game
// wrote is never touched.
class SettingsStore {
 public:
  using Entry = std::variant<int, float, std::string>;
  static constexpr int kBackupsKept = 5;

  // Opens `path` (reads it if present). An empty path keeps everything in memory.
  // False, with `error` saying why, when the path holds something that is not a
  // settings file of this game or cannot be read: it is left as it is, and the
  // store then keeps everything in memory only.
  bool open(const std::string& path, std::string* error = nullptr);
  const std::string& path() const { return path_; }

  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.f) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  void setInt(const std::string& key, int v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  bool has(const std::string& key) const { return values_.count(key) > 0; }
  void remove(const std::string& key);
  void clear();
  const std::map<std::string, Entry>& entries() const { return values_; }

  // Writes the file. False (and an error in the log) when it could not be
  // written; the previous file is then left as it was.
  bool save();
  // Saves that failed since the process started, and why the last one did.
  size_t failedSaves() const { return failedSaves_; }
  const std::string& lastSaveError() const { return lastSaveError_; }

  // The last open found damage: the whole file or some keys were set aside.
  bool recoveredFromDamage() const { return recovered_; }
  const std::vector<std::string>& keysSetAside() const { return setAside_; }
  // Where the last open kept the damaged original ("" when nothing was damaged).
  const std::string& backupPath() const { return backup_; }

  // Null puts the system's calls back.
  void useFileCalls(FileCalls* calls) { calls_ = calls ? calls : &FileCalls::system(); }

  // Default location: settings.json in the per-user data folder named `folder`.
  static std::string defaultPath(const std::string& folder);

 private:
  enum class Disk { absent, ours, damaged, refused };
  struct Read {
    Disk state = Disk::absent;
    std::string text;
    std::string why;
  };
  Read readDisk() const;
  // Readable keys of `text` into `into`; the others named in `aside`. False: no values at all.
  bool decode(const std::string& text, std::map<std::string, Entry>& into, std::vector<std::string>& aside,
              std::string& why) const;
  std::string keepBackup(bool move);
  bool failSave(const std::string& why);

  std::string path_;
  std::map<std::string, Entry> values_;
  std::set<std::string> changed_;  // set or removed since the last save
  bool cleared_ = false;
  bool recovered_ = false;
  std::vector<std::string> setAside_;
  std::string backup_;
  size_t failedSaves_ = 0;
  std::string lastSaveError_;
  unsigned saveCounter_ = 0;
  FileCalls* calls_ = &FileCalls::system();
};

}  // namespace engine
