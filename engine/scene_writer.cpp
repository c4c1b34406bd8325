// Writing scene objects as scene-file JSON (tools, templates, cloning).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_writer.hpp"

namespace engine {

namespace {
// Exact comparison with no tolerance: a rotation a hair off the identity is written, and so is one
// with w = -1 and zeros, although it turns nothing.
bool isIdentity(const Quat& q) { return q.w == 1.f && q.x == 0.f && q.y == 0.f && q.z == 0.f; }

// Writes a freshly made component: what a field reads as when the file leaves it
// out. Its references are null; an asset it holds can never equal a written
// one, so such a field is always written.
class DefaultsWriter : public FieldWriter {
 public:
  explicit DefaultsWriter(const Registry& r) : registry_(r) {}
  // SceneWriter::idOf also gives -1 for a null reference, so a reference field that is null on
  // both sides compares equal and is left out.
  int64_t idOf(const SceneObject*) override { return -1; }
  int64_t idOf(const Component*) override { return -1; }
  Json assetRef(const std::string& kind, const std::shared_ptr<void>& asset) override {
    // A null asset gives null here and in SceneWriter::assetRef, so an empty asset field can still
    // match its default.
    return asset ? Json{{"made with the component", kind}} : Json();
  }
  const Registry& registry() const override { return registry_; }

 private:
  const Registry& registry_;
};
}  // namespace

// Makes one component per type, on the first call for it, and caches what its fields write. The
// returned reference survives later insertions, because an unordered_map does not move its
// elements when it grows.
const Json& SceneWriter::defaultsOf(const TypeInfo& type) {
  auto [it, fresh] = defaults_.try_emplace(&type, Json::object());
  // The empty object is already stored at this point, so a type without a create function, or
  // whose create throws, is not tried again.
  if (!fresh || !type.create) return it->second;
  std::unique_ptr<Component> made;
  try {
    made = type.create();
  } catch (const std::exception&) {
    return it->second;  // nothing to compare with: every field is written
  }
  DefaultsWriter w(registry_);
  for (const FieldInfo& f : type.fields) {
    try {
      it->second[f.name] = f.write(*made, w);
    } catch (const std::exception&) {
      // written, whatever it holds
    }
  }
  return it->second;
}

SceneWriter::SceneWriter(const Registry& registry, Mode mode) : registry_(registry), mode_(mode) {}

Json SceneWriter::write(const std::vector<const SceneObject*>& roots) {
  // Ids first, so that fields may refer forwards.
  for (const SceneObject* r : roots) assignIds(*r);
  Json objects = Json::array();
  for (const SceneObject* r : roots) objects.push_back(writeObject(*r));
  Json doc{{"format", kSceneFormat}};
  // Has to come after the objects: assetRef fills assets_ while their fields are written. In clone
  // mode it stays empty and the assets are found in links() instead.
  if (!assets_.empty()) doc["assets"] = assets_;
  doc["objects"] = std::move(objects);
  return doc;
}

// Numbers an object, then its components, then its children, from one counter shared by objects
// and components. A root with two components and one child gets 1, then 2 and 3, and the child
// gets 4. A destroyed object is skipped with everything below it.
void SceneWriter::assignIds(const SceneObject& o) {
  if (o.destroyed()) return;
  objectIds_[&o] = nextId_++;
  for (auto& c : o.components())
    if (!c->destroyed()) componentIds_[c.get()] = nextId_++;
  for (Transform* t : o.transform().children()) assignIds(t->object());
}

// Needs assignIds to have run over the same tree, since at() throws for an object or component
// that has no id. Properties that still hold the value tested for here, such as layer 0 or scale
// 1, are left out.
Json SceneWriter::writeObject(const SceneObject& o) {
  Json j{{"id", objectIds_.at(&o)}, {"name", o.name()}};
  if (o.tag() != "Untagged") j["tag"] = o.tag();
  if (o.layer() != 0) j["layer"] = o.layer();
  if (!o.activeSelf()) j["active"] = false;
  const Transform& t = o.transform();
  if (t.localPosition() != Vec3(0.f)) j["position"] = Codec<Vec3>::write(t.localPosition(), *this);
  if (!isIdentity(t.localRotation())) j["rotation"] = Codec<Quat>::write(t.localRotation(), *this);
  if (t.localScale() != Vec3(1.f)) j["scale"] = Codec<Vec3>::write(t.localScale(), *this);

  Json comps = Json::array();
  for (auto& cp : o.components()) {
    const Component& c = *cp;
    if (c.destroyed()) continue;
    // Fails the whole write rather than dropping the component from the file unnoticed. The lines
    // below rely on the type being there.
    if (!c.type())
      throw SceneFileError(o.path() + ": a component of an unregistered type cannot be written");
    Json cj{{"id", componentIds_.at(&c)}, {"type", c.type()->name}};
    if (!c.enabled()) cj["enabled"] = false;
    Json fields = Json::object();
    const Json& defaults = defaultsOf(*c.type());
    for (const FieldInfo& f : c.type()->fields) {
      try {
        // The comparison is made on JSON, not on the members themselves: a field that writes 5
        // here and 5 for the fresh component is left out, one that writes 6 is kept.
        Json v = f.write(c, *this);
        // A field left out reads as the freshly made component has it.
        if (auto d = defaults.find(f.name); d != defaults.end() && *d == v) continue;
        fields[f.name] = std::move(v);
      } catch (const std::exception& e) {
        throw SceneFileError(o.path() + ": component " + c.type()->name + ": field '" + f.name + "': " + e.what());
      }
    }
    if (!fields.empty()) cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);

  // Passes over the same destroyed children as assignIds, which gave them no id to look up.
  Json children = Json::array();
  for (Transform* ch : t.children())
    if (!ch->object().destroyed()) children.push_back(writeObject(ch->object()));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

// An object inside the written tree has its id from assignIds. For one outside, file mode answers
// -1, while clone mode hands out an id on first use and the same id on later ones.
int64_t SceneWriter::idOf(const SceneObject* o) {
  if (!o) return -1;
  if (auto it = objectIds_.find(o); it != objectIds_.end()) return it->second;
  if (mode_ != Mode::clone || o->destroyed()) return -1;
  auto [it, fresh] = externalObjects_.emplace(o, 0);
  if (fresh) {
    // Drawn from the same counter as the ids of the tree, so an outside object can never be
    // mistaken for a written one.
    it->second = nextId_++;
    links_.objects[it->second] = Ref<SceneObject>(const_cast<SceneObject*>(o));
  }
  return it->second;
}

int64_t SceneWriter::idOf(const Component* c) {
  if (!c) return -1;
  if (auto it = componentIds_.find(c); it != componentIds_.end()) return it->second;
  if (mode_ != Mode::clone || c->destroyed()) return -1;
  auto [it, fresh] = externalComponents_.emplace(c, 0);
  if (fresh) {
    it->second = nextId_++;
    links_.components[it->second] = Ref<Component>(const_cast<Component*>(c));
  }
  return it->second;
}

// Gives each pair of kind and asset pointer one id, so an asset used by many fields is written
// once and then only referred to. Asset ids have a counter of their own and may equal object ids.
Json SceneWriter::assetRef(const std::string& kind, const std::shared_ptr<void>& asset) {
  if (!asset) return nullptr;
  const auto key = std::make_pair(kind, asset.get());
  if (auto it = assetIds_.find(key); it != assetIds_.end()) return Json{{"id", it->second}};
  const int64_t id = nextAssetId_++;
  if (mode_ == Mode::clone) {
    // A copy shares the very same asset; nothing needs to be written.
    links_.assets[{kind, id}] = asset;
  } else {
    const AssetKind* k = registry_.assetKind(kind);
    if (!k || !k->write) throw FieldError("asset kind '" + kind + "' cannot be written");
    // The kind gets this writer and may call assetRef for assets it refers to. Those take later
    // ids but are appended to assets_ first, so the array order need not follow the ids.
    Json def = k->write(asset, *this);
    if (!def.is_object() || def.contains("id"))
      throw FieldError("asset kind '" + kind + "' must write an object without \"id\"");
    def["id"] = id;
    assets_[kind].push_back(std::move(def));
  }
  assetIds_[key] = id;
  return Json{{"id", id}};
}

// Uses a new writer in file mode for each call, so ids start at 1 again and references to objects
// outside the roots become -1.
Json writeObjects(const std::vector<const SceneObject*>& roots) {
  SceneWriter w(Engine::get().registry());
  return w.write(roots);
}

Json writeScene(const Scene& scene) {
  std::vector<const SceneObject*> roots;
  for (SceneObject* r : scene.rootObjects()) roots.push_back(r);
  return writeObjects(roots);
}

std::shared_ptr<ObjectTemplate> makeTemplate(const SceneObject& root, std::string name) {
  auto t = std::make_shared<ObjectTemplate>();
  t->name = std::move(name);
  t->data = writeObjects({&root});
  return t;
}

bool saveSceneFile(const Scene& scene, const std::string& path, std::string* error) {
  auto failWith = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  std::string text;
  try {
    // The full text is built before the disk is touched, so a scene that cannot be written leaves
    // an existing file as it was.
    text = writeScene(scene).dump(1) + "\n";
  } catch (const std::exception& e) {
    return failWith(e.what());
  }
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  // The error code is not looked at: if the folder is missing, the open below fails and reports
  // it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Written beside the target and renamed over it: a reader never sees half a file.
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failWith(path + ": " + std::strerror(errno));
  size_t off = 0;
  bool ok = true;
  while (ok && off < text.size()) {
    const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the text; off then moves on and the loop sends the rest. Zero
    // bytes written counts as failure, which keeps the loop from spinning.
    ok = n > 0;
    if (ok) off += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that the target name does not come to point at data that has not
  // reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // Saved now because close and unlink may change errno.
  const int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = ok ? errno : err;
    ::unlink(tmp.c_str());
    return failWith(path + ": " + std::strerror(e));
  }
  return true;
}

}  // namespace engine
