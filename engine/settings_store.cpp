#include "engine/settings_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/platform/host.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr int kFormatVersion = 1;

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
}  // namespace

int FileCalls::open(const std::string& path, int flags, int mode) { return ::open(path.c_str(), flags, mode); }
long FileCalls::write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::close(int fd) { return ::close(fd); }
int FileCalls::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileCalls::unlink(const std::string& path) { return ::unlink(path.c_str()); }
FileCalls& FileCalls::system() {
  static FileCalls calls;
  return calls;
}

std::string SettingsStore::defaultPath(const std::string& folder) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path base;
  if (xdg && *xdg) base = xdg;
  else if (home && *home) base = fs::path(home) / ".local" / "share";
  else base = fs::temp_directory_path();
  return (base / folder / "settings.json").string();
}

void SettingsStore::open(const std::string& path) {
  path_ = path;
  values_.clear();
  recovered_ = false;
  if (path_.empty()) return;
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string problem;
  if (!in.good() && !in.eof()) {
    problem = "could not be read";
  } else {
    try {
      auto j = nlohmann::json::parse(ss.str());
      if (!j.is_object() || !j.contains("values") || !j["values"].is_object())
        throw std::runtime_error("no \"values\" object");
      for (auto it = j["values"].begin(); it != j["values"].end(); ++it) {
        const auto& v = it.value();
        if (v.is_number_integer()) values_[it.key()] = v.get<int>();
        else if (v.is_number_float()) values_[it.key()] = v.get<float>();
        else if (v.is_string()) values_[it.key()] = v.get<std::string>();
        else throw std::runtime_error("key '" + it.key() + "' is not an int, float or string");
      }
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) {
    values_.clear();
    recovered_ = true;
    const std::string bad = path_ + ".bad";
    fs::rename(path_, bad, ec);
    persistFiles();
    logError("settings file '", path_, "' is damaged (", problem, "); moved aside as '", bad,
             "', starting from defaults");
  }
}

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
void SettingsStore::setInt(const std::string& key, int v) { values_[key] = v; }
void SettingsStore::setFloat(const std::string& key, float v) {
  // JSON has no NaN or infinity: written, it would read back as damage and the
  // whole file would be set aside.
  if (!std::isfinite(v)) {
    logError("settings key '", key, "': ", v, " is not a storable number; the old value stays");
    return;
  }
  values_[key] = v;
}
void SettingsStore::setString(const std::string& key, const std::string& v) { values_[key] = v; }
void SettingsStore::remove(const std::string& key) { values_.erase(key); }
void SettingsStore::clear() { values_.clear(); }

bool SettingsStore::save() {
  if (path_.empty()) return true;
  nlohmann::json vals = nlohmann::json::object();
  for (auto& kv : values_) std::visit([&](auto&& x) { vals[kv.first] = x; }, kv.second);
  const std::string text = nlohmann::json{{"version", kFormatVersion}, {"values", vals}}.dump(1) + "\n";

  const fs::path target(path_);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string tmp = path_ + ".tmp";
  FileCalls& io = *calls_;
  int fd = io.open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    logError("settings could not be saved to '", path_, "': ", std::strerror(errno));
    return false;
  }
  bool ok = writeAll(io, fd, text) && io.fsync(fd) == 0;
  int err = errno;
  ok = (io.close(fd) == 0) && ok;
  if (!ok) {
    io.unlink(tmp);
    logError("settings could not be saved to '", path_, "': ", std::strerror(err));
    return false;
  }
  if (io.rename(tmp, path_) != 0) {
    err = errno;
    io.unlink(tmp);
    logError("settings could not be saved to '", path_, "': ", std::strerror(err));
    return false;
  }
  // The rename is durable only once the folder is flushed.
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  int dfd = io.open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd >= 0) {
    io.fsync(dfd);
    io.close(dfd);
  }
  persistFiles();
  return true;
}

}  // namespace engine
