#include "engine/scene_file.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "engine/platform/host.hpp"
#include "engine/scene.hpp"
#include "engine/scene_writer.hpp"

namespace engine {

namespace {
// The document parser with a bound on nesting: deeper documents are refused
// before anything (copying, writing, building) walks them level by level.
struct NestingBoundParser : nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit NestingBoundParser(Json& j) : Base(j, true) {}
  size_t depth = 0;
  bool tooDeep = false;
  bool enter() {
    if (++depth <= kMaxSceneNesting) return true;
    tooDeep = true;
    return false;
  }
  bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
  bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
  bool end_object() { --depth; return Base::end_object(); }
  bool end_array() { --depth; return Base::end_array(); }
};
}  // namespace

SceneDocument parseSceneText(std::string_view text, const std::string& source) {
  SceneDocument doc;
  doc.source = source;
  // The quick reader recurses: deeply nested text goes to the general parser,
  // whose stack is its own (small stacks, as in the browser, stay safe).
  constexpr size_t kQuickNesting = 64;
  constexpr size_t kQuickDepth = std::min(kMaxSceneNesting, kQuickNesting);
  // A city-sized text is read by several threads; what they give up on, the
  // general parser reads (and words) as ever.
  constexpr size_t kSharedFrom = size_t(1) << 20;
  const unsigned threads = kHostThreads && text.size() >= kSharedFrom ? std::min(hostCores(), 8u) : 1u;
  if (readPlainJsonShared(text, doc.json, kQuickDepth, threads)) return doc;
  NestingBoundParser sax(doc.json);
  try {
    // Every complaint of the parser, a number out of range included, is the document's.
    Json::sax_parse(text, &sax);
  } catch (const Json::exception& e) {
    doc.json = Json();
    throw SceneFileError(source + ": not valid JSON: " + e.what());
  }
  if (sax.tooDeep) {
    doc.json = Json();
    throw SceneFileError(source + ": nested deeper than " + std::to_string(kMaxSceneNesting) +
                         " levels of JSON lists and objects");
  }
  return doc;
}

SceneDocument readSceneDocument(const std::string& path) {
  FileBytes text;
  switch (readWholeFile(path, text)) {
    case FileRead::ok: break;
    case FileRead::cannotOpen: throw SceneFileError(path + ": cannot be opened");
    case FileRead::cannotRead: throw SceneFileError(path + ": cannot be read");
  }
  return parseSceneText(text.view(), path);
}

std::vector<SceneObject*> buildScene(Scene& scene, const SceneDocument& doc, Transform* parent) {
  SceneBuilder b(scene, doc.json, doc.source, parent);
  b.step(0.0);
  return b.roots();
}

std::vector<SceneObject*> loadSceneFile(Scene& scene, const std::string& path) {
  auto doc = std::make_unique<SceneDocument>(readSceneDocument(path));
  std::vector<SceneObject*> roots = buildScene(scene, *doc, nullptr);
  // A city-sized document takes a tenth of a second to free: a worker frees it
  // while the first frame runs. It holds nothing but the parsed text.
  if (kHostThreads) std::thread([d = std::move(doc)]() mutable { d.reset(); }).detach();
  return roots;
}

namespace {
SceneObject& buildOne(Scene& scene, const Json& json, const std::string& source, Transform* parent,
                      SceneLinks links) {
  // contains() comes first because operator[] on a const Json requires the key to exist.
  const Json* objs = json.is_object() && json.contains("objects") ? &json["objects"] : nullptr;
  if (!objs || !objs->is_array() || objs->size() != 1)
    throw SceneFileError(source + ": a template holds exactly one root object");
  SceneBuilder b(scene, json, source, parent, std::move(links));
  b.step(0.0);
  return *b.roots().front();
}
}  // namespace

SceneObject& instantiate(Scene& scene, const ObjectTemplate& tpl, Transform* parent) {
  // Used only to name the origin in error messages.
  const std::string source = tpl.name.empty() ? "inline template" : "templates/" + tpl.name + ".json";
  return buildOne(scene, tpl.data, source, parent, {});
}

SceneObject& cloneObject(SceneObject& original, Transform* parent) {
  SceneWriter w(Engine::get().registry(), SceneWriter::Mode::clone);
  const Json json = w.write({&original});
  // The writer's links go to the builder, which looks there for ids that the copied JSON does not
  // define.
  SceneObject& copy = buildOne(original.scene(), json, "copy of '" + original.path() + "'", parent,
                               std::move(w.links()));
  // Without a parent, local and world values coincide, so the copy takes the original's world
  // placement. A local scale of 2 under a parent scaled by 3 becomes 6. With a parent, the written
  // local values stay.
  if (!parent) {
    const Transform& from = original.transform();
    copy.transform().setPositionAndRotation(from.position(), from.rotation());
    copy.transform().setLocalScale(from.lossyScale());
  }
  return copy;
}

void registerSceneAssetKinds(Registry& r) {
  AssetKind k;
  k.name = ObjectTemplate::kAssetKind;
  k.read = [](const Json& ref, FieldReader&) -> std::shared_ptr<void> {
    // An inline template keeps an empty name, which write and instantiate take as the sign of one.
    // Its contents are checked only when it is built.
    if (ref.is_object() && ref.contains("objects")) {
      auto t = std::make_shared<ObjectTemplate>();
      t->data = ref;
      return t;
    }
    if (!ref.is_object() || !ref.contains("name") || !ref["name"].is_string())
      throw FieldError("expected {\"name\": \"TemplateName\"} or an inline template");
    const std::string name = ref["name"].get<std::string>();
    auto t = Engine::get().resources().objectTemplate(name);
    if (!t) throw FieldError("no template '" + name + "' in the data folder");
    return std::const_pointer_cast<ObjectTemplate>(t);
  };
  k.write = [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
    auto t = std::static_pointer_cast<const ObjectTemplate>(a);
    if (!t->name.empty()) return Json{{"name", t->name}};
    return t->data;  // inline: {"format", "objects", ...}
  };
  r.addAssetKind(std::move(k));
}

}  // namespace engine
