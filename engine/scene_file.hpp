#pragma once
// Scene files: objects, children, components and their fields as JSON, with
// references by id, shared assets and object templates. See docs/architecture.md.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/registry.hpp"
#include "engine/resources.hpp"

namespace engine {

class Scene;
class SceneObject;
class Transform;

inline constexpr int kSceneFormat = 1;
// Lists and objects nest at most this deep in a scene or template file (an
// object's children take two levels per generation); deeper files are refused.
inline constexpr size_t kMaxSceneNesting = 512;

// A scene or template file that cannot be read or built. The message names the
// file, the object path and the field.
struct SceneFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A parsed file, ready to build. Parsing touches no engine state, so it may run
// on any thread.
struct SceneDocument {
  std::string source;  // the file name, for messages
  Json json;
};
SceneDocument parseSceneText(std::string_view text, const std::string& source);
SceneDocument readSceneDocument(const std::string& path);

// Targets outside the document that its ids may name (cloning uses this:
// references that leave the cloned subtree keep pointing at the originals).
struct SceneLinks {
  std::unordered_map<int64_t, Ref<SceneObject>> objects;
  std::unordered_map<int64_t, Ref<Component>> components;
  std::map<std::pair<std::string, int64_t>, std::shared_ptr<void>> assets;  // (kind, id)
};

// Builds a document into a scene, at once or in slices. Components wait for
// their onCreate/onEnable until every object and field of the document is in
// place; when the scene was already building (a scene load), they wait for the
// loader's Scene::finishCreation instead. If a step fails, everything this
// builder made is removed again before the SceneFileError leaves it.
class SceneBuilder {
 public:
  SceneBuilder(Scene& scene, std::shared_ptr<const SceneDocument> doc, Transform* parent = nullptr,
               SceneLinks links = {});
  // Borrows `json`: the caller keeps it alive while the builder works.
  SceneBuilder(Scene& scene, const Json& json, std::string source, Transform* parent = nullptr,
               SceneLinks links = {});
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Works for about `budgetSeconds` (<= 0: to the end). True once complete.
  bool step(double budgetSeconds = 0.0);
  bool complete() const;
  float progress() const;  // 0..1
  // The document's top-level objects, as built.
  const std::vector<SceneObject*>& roots() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Builds every object of `doc` under `parent` (null: as roots); returns the roots.
std::vector<SceneObject*> buildScene(Scene& scene, const SceneDocument& doc, Transform* parent = nullptr);
std::vector<SceneObject*> loadSceneFile(Scene& scene, const std::string& path);

// A template holds exactly one root object. Throws SceneFileError.
SceneObject& instantiate(Scene& scene, const ObjectTemplate& tpl, Transform* parent = nullptr);
// Copies a live subtree with its registered fields. References inside the subtree
// point at the copies, references outside it at the same targets as before.
// Under `parent` the copy keeps the original's local pose; without one it becomes
// a root at the original's world pose.
SceneObject& cloneObject(SceneObject& original, Transform* parent = nullptr);

// Writing (tools): every live root of the scene, or the given subtrees. Shared
// assets are written once into the "assets" table and referred to by id.
Json writeScene(const Scene& scene);
Json writeObjects(const std::vector<const SceneObject*>& roots);
// Replaces `path` atomically. False with `error` set when it cannot be written.
bool saveSceneFile(const Scene& scene, const std::string& path, std::string* error = nullptr);
// A template of the subtree at `root` (for tools and tests).
std::shared_ptr<ObjectTemplate> makeTemplate(const SceneObject& root, std::string name);

// The "template" asset kind: {"name": "X"} is templates/X.json of the data
// folder; an object with "objects" is a template written inline.
void registerSceneAssetKinds(Registry& r);

}  // namespace engine
