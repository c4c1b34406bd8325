#pragma once
// Turns scene objects into scene-file JSON. Most callers want writeScene /
// writeObjects / saveSceneFile of scene_file.hpp; cloning uses the clone mode.
#include <map>
#include <unordered_map>

#include "engine/scene_file.hpp"
#include "engine/scene_object.hpp"

namespace engine {

class SceneWriter : public FieldWriter {
 public:
  // file: references leaving what is written become null and assets are written
  // through their kind into "assets". clone: such references and every asset are
  // kept in links() for a SceneBuilder to resolve to the same targets.
  enum class Mode { file, clone };
  explicit SceneWriter(const Registry& registry, Mode mode = Mode::file);

  // Throws SceneFileError naming the object and field that cannot be written.
  Json write(const std::vector<const SceneObject*>& roots);
  SceneLinks& links() { return links_; }

  int64_t idOf(const SceneObject* o) override;
  int64_t idOf(const Component* c) override;
  Json assetRef(const std::string& kind, const std::shared_ptr<void>& asset) override;
  const Registry& registry() const override { return registry_; }

 private:
  void assignIds(const SceneObject& o);
  Json writeObject(const SceneObject& o);
  // Each field of the type as a freshly made component writes it.
  const Json& defaultsOf(const TypeInfo& type);

  const Registry& registry_;
  Mode mode_;
  int64_t nextId_ = 1;
  int64_t nextAssetId_ = 1;
  std::unordered_map<const SceneObject*, int64_t> objectIds_;
  std::unordered_map<const Component*, int64_t> componentIds_;
  std::unordered_map<const SceneObject*, int64_t> externalObjects_;
  std::unordered_map<const Component*, int64_t> externalComponents_;
  std::map<std::pair<std::string, const void*>, int64_t> assetIds_;
  Json assets_ = Json::object();
  std::unordered_map<const TypeInfo*, Json> defaults_;
  SceneLinks links_;
};

}  // namespace engine
