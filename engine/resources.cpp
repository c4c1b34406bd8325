/*
 * Reads whole files and keeps one cache per kind of asset under a shared mutex. Text and template
 * lookups try the cache, then check the name, then read from disk while holding the lock; shared()
 * releases it around its callback. Templates and shared assets are owned jointly with the callers,
 * so emptying the caches does not invalidate what they hold.
 */
#include "engine/resources.hpp"

#include "engine/scene_file.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Reads `path` whole into the room `room(size)` gives for its bytes.
template <class Room>
FileRead readInto(const std::string& path, Room room) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return FileRead::cannotOpen;
  const std::streamoff size = in.tellg();
  if (size > 0) {
    char* at = room(size_t(size));
    in.seekg(0);
    in.read(at, size);
    // A short read is a failure although the buffer already has its full size, so its contents
    // count only when the result is ok.
    if (in.gcount() != size) return FileRead::cannotRead;
  } else {
    // No size to go by (a pipe, a file of the host's own): read to its end.
    in.clear();
    in.seekg(0);
    // An empty file comes here too: nothing is copied, room(0) is still called and the result is
    // ok.
    std::ostringstream text;
    text << in.rdbuf();
    const std::string read = std::move(text).str();
    std::copy(read.begin(), read.end(), room(read.size()));
  }
  return in.bad() ? FileRead::cannotRead : FileRead::ok;
}
}  // namespace

FileRead readWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  return readInto(path, [&](size_t n) {
    bytes.resize(n);
    return bytes.data();
  });
}

FileRead readWholeFile(const std::string& path, FileBytes& bytes) {
  bytes = {};
  return readInto(path, [&](size_t n) {
    bytes.data.reset(new char[n]);  // left unfilled: the read fills it
    bytes.size = n;
    return bytes.data.get();
  });
}

void Resources::setDataDir(const std::string& dir) {
  // Entries are found by name alone, so those of the old folder, remembered misses in text_
  // included, would hide the new folder's files.
  std::lock_guard<std::mutex> lock(mutex_);
  dataDir_ = dir;
  text_.clear();
  textures_.clear();
  templates_.clear();
  shared_.clear();
}

// Path parts are compared whole: "a/../b" is refused, "a..b" passes. A colon could name a Windows
// drive, and a NUL would end the path early in system calls.
bool Resources::safeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos) return false;
  if (name.find(':') != std::string::npos) return false;
  for (const auto& part : fs::path(name))
    if (part == "..") return false;
  return true;
}

std::string Resources::resolve(const std::string& relative) const {
  if (!safeName(relative) || dataDir_.empty()) return {};
  return (fs::path(dataDir_) / relative).string();
}

std::optional<std::string> Resources::text(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = text_.find(path); it != text_.end()) return it->second;
  std::optional<std::string> found;
  if (!safeName(path)) {
    logWarning("resource name '", path, "' refused: it would leave the data folder");
  } else {
    // The .txt file wins when both exist. The extension is appended, so "v1.2" becomes "v1.2.txt"
    // and keeps its dot.
    for (const char* ext : {".txt", ".json"}) {
      const fs::path p = fs::path(dataDir_) / (path + ext);
      std::error_code ec;
      if (!fs::is_regular_file(p, ec)) continue;
      std::ifstream in(p, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      found = ss.str();
      break;
    }
  }
  // Misses are stored as well, so neither the disk search nor the warning repeats for this name
  // until the cache is emptied.
  text_[path] = found;
  return found;
}

std::shared_ptr<const ObjectTemplate> Resources::objectTemplate(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (!safeName(name)) {
    logWarning("template name '", name, "' refused: it would leave the data folder");
    return nullptr;
  }
  const fs::path p = fs::path(dataDir_) / "templates" / (name + ".json");
  std::error_code ec;
  if (!fs::exists(p, ec)) return nullptr;
  auto t = std::make_shared<ObjectTemplate>();
  t->name = name;
  try {
    t->data = readSceneDocument(p.string()).json;  // the scene files' own bounds
  } catch (const std::exception& e) {
    logError("template ", e.what());
    return nullptr;
  }
  templates_[name] = t;
  return t;
}

std::shared_ptr<void> Resources::shared(const std::string& kind, const std::string& name,
                                        const std::function<std::shared_ptr<void>()>& make) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (auto it = shared_.find({kind, name}); it != shared_.end()) return it->second;
  lock.unlock();  // `make` may ask for other resources (a material's texture)
  auto made = make();
  lock.lock();
  if (!made) return nullptr;
  // Two threads may both get here with an object of their own; the first insertion wins and both
  // return that one.
  return shared_.try_emplace({kind, name}, std::move(made)).first->second;
}

void Resources::releaseUnused() {
  std::lock_guard<std::mutex> lock(mutex_);
  // shared_ goes first: a dropped material may have held the last outside reference to a texture,
  // which the next loop can then erase. A count of 1 is the cache's own. Text entries stay.
  for (auto it = shared_.begin(); it != shared_.end();)
    it = it->second.use_count() <= 1 ? shared_.erase(it) : std::next(it);
  for (auto it = textures_.begin(); it != textures_.end();)
    it = it->second.use_count() <= 1 ? textures_.erase(it) : std::next(it);
  for (auto it = templates_.begin(); it != templates_.end();)
    it = it->second.use_count() <= 1 ? templates_.erase(it) : std::next(it);
}

void Resources::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.clear();
  textures_.clear();
  templates_.clear();
  shared_.clear();
}

}  // namespace engine
