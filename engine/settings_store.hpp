#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

// The file calls a save makes. The default goes straight to the system; a test
// can put its own in to watch their order or make one of them fail.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int open(const std::string& path, int flags, int mode);
  virtual long write(int fd, const char* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int unlink(const std::string& path);
  static FileCalls& system();
};

// Typed key-value settings kept in one JSON file in the per-user data folder.
// Saved by atomic replace; a damaged file is moved aside as "*.bad" and the
// game starts from defaults.
class SettingsStore {
 public:
  using Entry = std::variant<int, float, std::string>;

  // Opens `path` (reads it if present). An empty path keeps everything in memory.
  void open(const std::string& path);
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
  // The last open found a damaged file and moved it aside.
  bool recoveredFromDamage() const { return recovered_; }

  // Null puts the system's calls back.
  void useFileCalls(FileCalls* calls) { calls_ = calls ? calls : &FileCalls::system(); }

  // Default location: settings.json in the per-user data folder named `folder`.
  static std::string defaultPath(const std::string& folder);

 private:
  std::string path_;
  std::map<std::string, Entry> values_;
  bool recovered_ = false;
  FileCalls* calls_ = &FileCalls::system();
};

}  // namespace engine
