#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json.hpp"

namespace engine {

class Texture;

// Reads a whole file into `bytes`, in one piece at its size where the size is
// known (a scene or mesh file is megabytes: no stream copies on the way).
enum class FileRead { ok, cannotOpen, cannotRead };
FileRead readWholeFile(const std::string& path, std::string& bytes);

// The same into a buffer the read fills first: a string's zero fill of a
// fresh heap's megabytes costs a third of the read.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};
FileRead readWholeFile(const std::string& path, FileBytes& bytes);

// A subtree stored as a template file, instantiated like any object.
struct ObjectTemplate {
  static constexpr const char* kAssetKind = "template";
  std::string name;
  Json data;  // scene-file objects, rooted at data["objects"][0]
};

// Files below the data folder: text by path without extension
// ("Missions/BUS/0" → Missions/BUS/0.txt), textures and templates by name.
// Names that would leave the data folder ("..", absolute paths) are refused.
class Resources {
 public:
  void setDataDir(const std::string& dir);
  const std::string& dataDir() const { return dataDir_; }

  // Text resource (".txt", ".json" tried in turn); nullopt when there is none.
  std::optional<std::string> text(const std::string& path);
  std::shared_ptr<Texture> texture(const std::string& name);          // textures/NAME.png
  // A texture read elsewhere (a worker) joins the cache under `name`, unless one
  // is there already: the cached one is what the caller gets.
  std::shared_ptr<Texture> addTexture(const std::string& name, std::shared_ptr<Texture> t);
  bool hasTexture(const std::string& name);
  std::shared_ptr<const ObjectTemplate> objectTemplate(const std::string& name);  // templates/NAME.json
  // Other shared assets (meshes, materials) by kind and name: `make` runs on the
  // first request only; a null result is not kept.
  std::shared_ptr<void> shared(const std::string& kind, const std::string& name,
                               const std::function<std::shared_ptr<void>()>& make);
  // Full path of a file below the data folder, or "" when the name is refused.
  std::string resolve(const std::string& relative) const;
  // Drops cached entries nothing else refers to any more.
  void releaseUnused();
  void clear();
  static bool safeName(const std::string& name);

 private:
  std::string dataDir_;
  std::map<std::string, std::optional<std::string>> text_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> shared_;
  std::mutex mutex_;
};

}  // namespace engine
