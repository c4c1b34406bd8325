// Building scene documents into scenes: objects and components first, then
// fields (so references may point forwards), then the creation hooks.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <thread>

#include "engine/engine.hpp"
#include "engine/platform/host.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The values of an object's expected keys, found in one pass over its keys
// (the city has tens of thousands of objects: a lookup for each key was a
// tenth of its build), and the first key that is none of them.
template <size_t N>
struct Keys {
  std::array<const Json*, N> at{};
  const std::string* unknown = nullptr;

  Keys(const Json& j, const std::array<std::string_view, N>& names) {
    if (!j.is_object()) return;
    for (const auto& [k, v] : j.get_ref<const Json::object_t&>()) {
      size_t n = 0;
      while (n < N && k != names[n]) ++n;
      if (n < N) at[n] = &v;
      else if (!unknown) unknown = &k;
    }
  }
};
enum ObjectKey { kId, kName, kTag, kLayer, kActive, kPosition, kRotation, kEuler, kScale, kComponents, kChildren };
constexpr std::array<std::string_view, 11> kObjectKeys{"id",       "name",     "tag",   "layer", "active",    "position",
                                                       "rotation", "euler",    "scale", "components", "children"};
enum ComponentKey { kComponentId, kType, kEnabled, kFields };
constexpr std::array<std::string_view, 4> kComponentKeys{"id", "type", "enabled", "fields"};

struct FlatObject {
  const Json* json;
  int parent;  // index into the flat list, -1 for a top-level object
  Keys<kObjectKeys.size()> keys;
  SceneObject* object = nullptr;
};
struct FlatComponent {
  const Json* json;
  size_t owner;
  Keys<kComponentKeys.size()> keys;
  const TypeInfo* type = nullptr;  // looked up with the keys; null for an unknown type
  Component* component = nullptr;
  const Json* fields = nullptr;  // found when the component is made
};

// Flattening the object tree depth first, as `objects` and `components` lists:
// an object's parent and a component's owner are indices into `objects`.
// Objects at the top of `roots` get `parent`. Stops at the first object that is
// not well formed, which is then the last one in `objects`.
enum class FlatFault { none, notAnObject, componentsNotAList, childrenNotAList };
constexpr const char* kFlatFaults[] = {"", "an object is a JSON object", "\"components\" must be a list",
                                       "\"children\" must be a list"};

FlatFault flatten(const Json* const* roots, size_t count, int parent, bool followRootChildren,
                  const Registry& registry, std::vector<FlatObject>& objects,
                  std::vector<FlatComponent>& components) {
  struct Item {
    const Json* json;
    int parent;
  };
  std::vector<Item> stack;
  for (size_t r = count; r-- > 0;) stack.push_back({roots[r], parent});
  const size_t first = objects.size();  // followRootChildren is for a lone root
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    const size_t self = objects.size();
    objects.push_back({item.json, item.parent, Keys(*item.json, kObjectKeys)});
    if (!item.json->is_object()) return FlatFault::notAnObject;
    const auto& keys = objects.back().keys;
    if (const Json* c = keys.at[kComponents]) {
      if (!c->is_array()) return FlatFault::componentsNotAList;
      for (const Json& cj : *c) {
        FlatComponent& fc = components.emplace_back(FlatComponent{&cj, self, Keys(cj, kComponentKeys)});
        if (const Json* t = fc.keys.at[kType]; t && t->is_string()) fc.type = registry.find(t->get_ref<const std::string&>());
      }
    }
    if (const Json* ch = keys.at[kChildren]) {
      if (!ch->is_array()) return FlatFault::childrenNotAList;
      if (!followRootChildren && self == first) continue;
      for (auto it = ch->rbegin(); it != ch->rend(); ++it) stack.push_back({&*it, static_cast<int>(self)});
    }
  }
  return FlatFault::none;
}

// Ids as the writer gives them (1, 2, 3... shared by objects and components) are
// looked up in a plain list; others, as hand-written files may have, in a map.
template <class T>
class IdTable {
 public:
  void reserveDense(size_t n) { dense_.assign(n, nullptr); }
  bool add(int64_t id, T* value) {
    if (id >= 0 && static_cast<uint64_t>(id) < dense_.size()) {
      T*& slot = dense_[static_cast<size_t>(id)];
      if (slot) return false;
      slot = value;
      return true;
    }
    return sparse_.emplace(id, value).second;
  }
  T* find(int64_t id) const {
    if (id >= 0 && static_cast<uint64_t>(id) < dense_.size()) return dense_[static_cast<size_t>(id)];
    auto it = sparse_.find(id);
    return it == sparse_.end() ? nullptr : it->second;
  }
  void clear() {
    dense_.clear();
    sparse_.clear();
  }

 private:
  std::vector<T*> dense_;
  std::unordered_map<int64_t, T*> sparse_;
};

// A field codec's complaint, with where it happened.
struct Located {
  // Index into the flat object list, from which step() works out the object's path for the
  // message.
  size_t object;
  std::string where;  // component and field
  std::string what;
};

using AssetKey = std::pair<std::string, int64_t>;  // (kind, id) in the "assets" table

// The asset kinds' preload jobs, done by worker threads while the builder
// makes the objects. The builder takes each result as it reads the entry; an
// entry no worker has come to yet it reads all by itself, so it never waits
// for a queue, only for a job already under way.
class AssetPreload {
 public:
  ~AssetPreload() { stop(); }

  // The costliest first, the rest in the order they are wanted (ids follow the
  // order of first use in a written file).
  void add(AssetKey key, int64_t order, AssetKind::PreloadJob job) {
    pending_.push_back({std::move(key), order, std::move(job)});
  }
  void start() {
    if (pending_.empty()) return;
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.job.cost != b.job.cost ? a.job.cost > b.job.cost : a.order < b.order;
    });
    for (Pending& p : pending_) {
      index_.emplace(p.key, items_.size());
      items_.emplace_back().job = std::move(p.job);
    }
    pending_.clear();
    // One core stays with the builder; a single-core host reads everything itself.
    const size_t workers = std::min<size_t>({items_.size(), hostCores() - 1, kMaxWorkers});
    for (size_t w = 0; w < workers; ++w) workers_.emplace_back([this] { work(); });
  }
  // The job's result for the entry, or null: no job, it failed, or no worker
  // had started it (it will not be started now).
  std::shared_ptr<void> take(const AssetKey& key) {
    auto f = index_.find(key);
    if (f == index_.end()) return nullptr;
    Item& item = items_[f->second];
    int state = kWaiting;
    if (item.state.compare_exchange_strong(state, kTaken)) return nullptr;
    while (state == kRunning) {
      item.state.wait(kRunning, std::memory_order_acquire);
      state = item.state.load(std::memory_order_acquire);
    }
    if (state != kDone) return nullptr;
    item.state.store(kTaken, std::memory_order_relaxed);
    return std::move(item.result);
  }
  // Jobs not started are dropped; those under way are waited for.
  void stop() {
    next_.store(items_.size());
    for (auto& w : workers_) w.join();
    workers_.clear();
  }

 private:
  static constexpr size_t kMaxWorkers = 4;
  enum : int { kWaiting, kRunning, kDone, kTaken };
  struct Pending {
    AssetKey key;
    int64_t order;
    AssetKind::PreloadJob job;
  };
  struct Item {
    AssetKind::PreloadJob job;
    std::shared_ptr<void> result;
    std::atomic<int> state{kWaiting};
  };

  void work() {
    for (;;) {
      const size_t i = next_.fetch_add(1);
      if (i >= items_.size()) return;
      Item& item = items_[i];
      int state = kWaiting;
      if (!item.state.compare_exchange_strong(state, kRunning)) continue;
      try {
        item.result = item.job();
      } catch (...) {
        item.result = nullptr;  // `read` meets the trouble again and words it
      }
      item.job = {};
      item.state.store(kDone, std::memory_order_release);
      item.state.notify_all();
    }
  }

  std::vector<Pending> pending_;
  std::deque<Item> items_;  // fixed once the workers run
  std::map<AssetKey, size_t> index_;
  std::atomic<size_t> next_{0};
  std::vector<std::thread> workers_;
};

}  // namespace

class SceneBuilder::Impl : public FieldReader {
 public:
  Impl(Scene& scene, std::shared_ptr<const SceneDocument> keep, const Json& json, std::string source,
       Transform* parent, SceneLinks links)
      : scene_(scene), keep_(std::move(keep)), json_(json), source_(std::move(source)), parent_(parent),
        links_(std::move(links)), registry_(Engine::get().registry()), layers_(Engine::get().layers()) {}

  // A builder dropped between steps takes its half-built objects out of the scene again, so the
  // scene must outlive it. After success or failure phase_ is already done and nothing is undone
  // here.
  ~Impl() override {
    if (started_ && phase_ != Phase::done) undo();
  }

  bool step(double budget) {
    if (failed_) throw SceneFileError(error_);
    if (phase_ == Phase::done) return true;
    if (!started_) {
      started_ = true;
      wasBuilding_ = scene_.building();
      scene_.setBuilding(true);
    }
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(budget);
    const bool timed = budget > 0.0;
    size_t work = 0;
    auto outOfTime = [&] { return timed && (++work & 7u) == 0 && SteadyClock::now() >= deadline; };
    try {
      if (phase_ == Phase::index) {
        index();
        phase_ = Phase::objects;
      }
      while (phase_ == Phase::objects) {
        if (next_ >= objects_.size()) {
          phase_ = Phase::fields;
          next_ = 0;
          break;
        }
        createObject(next_++);
        if (outOfTime()) return false;
      }
      if (phase_ == Phase::fields && !timed && readFieldsShared()) phase_ = Phase::done;
      while (phase_ == Phase::fields) {
        if (next_ >= components_.size()) {
          phase_ = Phase::done;
          break;
        }
        readFields(components_[next_++]);
        if (outOfTime()) return false;
      }
    } catch (const Located& e) {
      undo();
      error_ = describe(e.object, e.where, e.what);
      throw SceneFileError(error_);
    } catch (const SceneFileError& e) {
      undo();
      error_ = e.what();
      throw;
    } catch (const std::exception& e) {
      undo();
      error_ = source_ + ": " + e.what();
      throw SceneFileError(error_);
    }
    preload_.stop();
    scene_.setBuilding(wasBuilding_);
    if (!wasBuilding_) scene_.finishCreation();
    return true;
  }

  // undo() also ends in Phase::done, so failed_ tells a failed build from a finished one.
  bool complete() const { return phase_ == Phase::done && !failed_; }
  float progress() const {
    if (phase_ == Phase::done) return 1.f;
    if (phase_ == Phase::index) return 0.f;
    const float total = static_cast<float>(objects_.size() + components_.size());
    if (total <= 0.f) return 0.f;
    // Objects and components count alike, a component when its fields are read. With 10 objects
    // and 30 components, 4 objects created give 4/40 = 0.1, and 20 components read give (10 +
    // 20)/40 = 0.75. The cap at 0.99 matters when time runs out right after the last component,
    // before the phase has changed.
    const float doneWork = phase_ == Phase::objects ? static_cast<float>(next_)
                                                    : static_cast<float>(objects_.size() + next_);
    return std::min(0.99f, doneWork / total);
  }
  // Grows as top-level objects are created and is emptied by undo(), so the list is whole only
  // once complete() holds.
  const std::vector<SceneObject*>& roots() const { return roots_; }

  // FieldReader
  SceneObject* objectById(int64_t id) override {
    if (SceneObject* o = objectIds_.find(id)) return o;
    if (auto it = links_.objects.find(id); it != links_.objects.end()) return it->second.get();
    return nullptr;
  }
  Component* componentById(int64_t id) override {
    if (Component* c = componentIds_.find(id)) return c;
    if (auto it = links_.components.find(id); it != links_.components.end()) return it->second.get();
    return nullptr;
  }
  std::shared_ptr<void> asset(const std::string& kind, const Json& ref) override {
    // Fields may be read by several threads (readFieldsShared): an entry read
    // already is only looked up, and reads go one at a time (a material's read
    // asks for its texture on the same thread).
    const bool byId = ref.is_object() && ref.size() == 1 && ref.contains("id");
    if (byId) {
      if (!ref["id"].is_number_integer()) throw FieldError("an asset id is an integer");
      const auto key = std::make_pair(kind, ref["id"].get<int64_t>());
      auto known = [&]() -> std::shared_ptr<void> {
        std::shared_lock<std::shared_mutex> look(linksMutex_);
        auto it = links_.assets.find(key);
        return it != links_.assets.end() ? it->second : nullptr;
      };
      if (auto a = known()) return a;
      std::lock_guard<std::recursive_mutex> lock(readMutex_);
      if (auto a = known()) return a;
      const AssetKind* k = registry_.assetKind(kind);
      auto entry = assetTable_.find(key);
      if (entry == assetTable_.end())
        throw FieldError("dangling " + kind + " reference " + ref.dump() + ": no such entry in \"assets\"");
      if (!k || !k->read) throw FieldError("asset kind '" + kind + "' is not registered");
      Json def = *entry->second;
      def.erase("id");
      // A material's texture is read inside the material's own read.
      std::shared_ptr<void> outer = std::exchange(preloaded_, preload_.take(key));
      std::shared_ptr<void> a;
      try {
        a = readAsset(*k, def);
      } catch (...) {
        preloaded_ = std::move(outer);
        throw;
      }
      preloaded_ = std::move(outer);
      if (!a) throw FieldError(kind + " " + ref.dump() + " could not be read");
      std::unique_lock<std::shared_mutex> keep(linksMutex_);
      links_.assets[key] = a;  // one asset per entry, however many fields share it
      return a;
    }
    std::lock_guard<std::recursive_mutex> lock(readMutex_);
    const AssetKind* k = registry_.assetKind(kind);
    if (!k || !k->read) throw FieldError("asset kind '" + kind + "' is not registered");
    return readAsset(*k, ref);
  }
  const Registry& registry() const override { return registry_; }
  std::shared_ptr<void> preloaded() override { return preloaded_; }

 private:
  enum class Phase { index, objects, fields, done };

  // Turns other exceptions from a reader into FieldError, so that callers meet one type of
  // failure.
  std::shared_ptr<void> readAsset(const AssetKind& k, const Json& def) {
    try {
      return k.read(def, *this);
    } catch (const FieldError&) {
      throw;
    } catch (const std::exception& e) {
      throw FieldError(e.what());
    }
  }

  [[noreturn]] void fail(const std::string& msg) { throw SceneFileError(msg); }

  void undo() {
    preload_.stop();
    // Roots only: a root's subtree goes with it.
    scene_.discard(std::vector<SceneObject*>(roots_.rbegin(), roots_.rend()));
    roots_.clear();
    objectIds_.clear();
    componentIds_.clear();
    for (auto& o : objects_) o.object = nullptr;
    for (auto& c : components_) c.component = nullptr;
    scene_.setBuilding(wasBuilding_);
    phase_ = Phase::done;
    failed_ = true;
  }

  // Climbs from the object to its top-level ancestor, putting each name in front: "bulb" inside
  // "lamp" gives "bulb", then "lamp/bulb". Names come from the JSON, so this works for objects
  // that were not created yet.
  std::string pathOf(size_t i) const {
    std::string p;
    for (int x = static_cast<int>(i); x >= 0; x = objects_[static_cast<size_t>(x)].parent) {
      const Json& j = *objects_[static_cast<size_t>(x)].json;
      auto n = j.find("name");
      std::string name = (n != j.end() && n->is_string()) ? n->get<std::string>() : "(unnamed)";
      p = p.empty() ? name : name + "/" + p;
    }
    return p;
  }
  std::string describe(size_t object, const std::string& where, const std::string& what) const {
    std::string m = source_ + ": object '" + pathOf(object) + "'";
    if (!where.empty()) m += ": " + where;
    return m + ": " + what;
  }
  // For errors tied to an object: step() adds the source and the path. fail() takes a message that
  // is already complete.
  [[noreturn]] void failAt(size_t object, const std::string& where, const std::string& what) {
    throw Located{object, where, what};
  }

  // Flattens the tree depth first and indexes the asset table.
  void index() {
    const Json& j = json_;
    const std::string& src = source_;
    if (!j.is_object()) fail(src + ": a scene file is a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "format" && it.key() != "assets" && it.key() != "objects")
        fail(src + ": unknown key '" + it.key() + "'");
    auto f = j.find("format");
    if (f == j.end() || !f->is_number_integer() || f->get<int>() != kSceneFormat)
      fail(src + ": \"format\" must be " + std::to_string(kSceneFormat));
    if (auto a = j.find("assets"); a != j.end()) {
      if (!a->is_object()) fail(src + ": \"assets\" is an object of lists by kind");
      for (auto k = a->begin(); k != a->end(); ++k) {
        if (!registry_.assetKind(k.key())) fail(src + ": assets: kind '" + k.key() + "' is not registered");
        if (!k->is_array()) fail(src + ": assets: '" + k.key() + "' is a list");
        for (const Json& e : *k) {
          if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer())
            fail(src + ": assets: every '" + k.key() + "' entry needs an integer \"id\"");
          auto key = std::make_pair(k.key(), e["id"].get<int64_t>());
          if (!assetTable_.emplace(key, &e).second)
            fail(src + ": assets: '" + k.key() + "' id " + e["id"].dump() + " is used twice");
        }
      }
      startPreload();
    }
    auto objs = j.find("objects");
    if (objs == j.end() || !objs->is_array()) fail(src + ": \"objects\" must be a list");
    if (!flattenShared(*objs)) {
      // Alone, so that the first fault in file order is the one reported (the
      // shares fill nothing in unless all of them succeed).
      std::vector<const Json*> roots;
      for (const Json& o : *objs) roots.push_back(&o);
      const FlatFault f = flatten(roots.data(), roots.size(), -1, true, registry_, objects_, components_);
      if (f != FlatFault::none) fail(describe(objects_.size() - 1, "", kFlatFaults[static_cast<int>(f)]));
    }
    // The writer numbers objects and components together from 1.
    objectIds_.reserveDense(objects_.size() + components_.size() + 1);
    componentIds_.reserveDense(objects_.size() + components_.size() + 1);
  }

  // A city-sized tree is flattened by several threads, a share of the top-level
  // objects (or of a big one's children) each, and joined in file order. False
  // when it is not worth it or a share met a fault.
  bool flattenShared(const Json& objs) {
    // Children per share: a few hundred objects, so that the threads end together.
    constexpr size_t kShare = 128;
    size_t total = 0;
    for (const Json& o : objs)
      if (auto ch = o.find("children"); o.is_object() && ch != o.end() && ch->is_array()) total += ch->size();
    const unsigned threads = kHostThreads ? std::min(hostCores(), 8u) : 1u;
    if (threads < 2 || total < 16 * kShare) return false;
    struct Share {
      std::vector<const Json*> roots;
      int splitRoot = -1;  // the share of children of this (share index) root, or -1
      bool followRootChildren = true;
      size_t children = 0;  // of its roots, when they are grouped
      std::vector<FlatObject> objects;
      std::vector<FlatComponent> components;
      FlatFault fault = FlatFault::none;
    };
    std::deque<Share> shares;
    for (const Json& o : objs) {
      auto ch = o.is_object() ? o.find("children") : o.end();
      const size_t n = ch != o.end() && ch->is_array() ? ch->size() : 0;
      if (n > kShare) {
        const int root = static_cast<int>(shares.size());
        shares.push_back({{&o}, -1, false});
        for (size_t i = 0; i < n; i += kShare) {
          Share& sh = shares.emplace_back();
          sh.splitRoot = root;
          for (size_t k = i; k < std::min(n, i + kShare); ++k) sh.roots.push_back(&(*ch)[k]);
        }
        continue;
      }
      // Small top-level objects go together, a share's worth of children at most.
      if (shares.empty() || shares.back().splitRoot >= 0 || !shares.back().followRootChildren ||
          shares.back().children + n > kShare || shares.back().roots.size() >= 16)
        shares.emplace_back();
      shares.back().roots.push_back(&o);
      shares.back().children += n;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
      // From the end: the file's last top-level objects are the least even, and the
      // runs of a big list's children fill in behind them.
      for (size_t k; (k = next.fetch_add(1)) < shares.size();) {
        Share& sh = shares[shares.size() - 1 - k];
        try {
          sh.fault = flatten(sh.roots.data(), sh.roots.size(), sh.splitRoot >= 0 ? -2 : -1,
                             sh.followRootChildren, registry_, sh.objects, sh.components);
        } catch (...) {
          sh.fault = FlatFault::notAnObject;  // out of memory: the lone pass meets it again
        }
      }
    };
    sideBySide(std::min<size_t>(threads, shares.size()), work);
    size_t objectCount = 0, componentCount = 0;
    for (const Share& sh : shares) {
      if (sh.fault != FlatFault::none) return false;
      objectCount += sh.objects.size();
      componentCount += sh.components.size();
    }
    objects_.reserve(objectCount);
    components_.reserve(componentCount);
    std::vector<size_t> base(shares.size());
    for (size_t i = 0; i < shares.size(); ++i) {
      Share& sh = shares[i];
      base[i] = objects_.size();
      const int outer = sh.splitRoot >= 0 ? static_cast<int>(base[static_cast<size_t>(sh.splitRoot)]) : -1;
      for (FlatObject& fo : sh.objects) {
        fo.parent = fo.parent == -2 ? outer : fo.parent < 0 ? -1 : fo.parent + static_cast<int>(base[i]);
        objects_.push_back(fo);
      }
      for (FlatComponent& fc : sh.components) {
        fc.owner += base[i];
        components_.push_back(fc);
      }
    }
    return true;
  }

  // Files of the asset table start loading on workers while the objects are made.
  void startPreload() {
    if (!kHostThreads) return;
    for (const auto& [key, entry] : assetTable_) {
      const AssetKind* k = registry_.assetKind(key.first);
      if (!k || !k->preload) continue;
      AssetKind::PreloadJob job;
      try {
        job = k->preload(*entry);
      } catch (const std::exception&) {
        continue;  // `read` meets it again, where it is reported
      }
      if (job) preload_.add(key, key.second, std::move(job));
    }
    preload_.start();
  }

  // Reads a vector and ties a codec's complaint to object i and the given key.
  Vec3 vec3(size_t i, const Json& j, const char* key) {
    try {
      Vec3 v;
      Codec<Vec3>::read(v, j, *this);
      return v;
    } catch (const FieldError& e) {
      failAt(i, key, e.what());
    }
  }

  void createObject(size_t i) {
    FlatObject& fo = objects_[i];
    const auto& keys = fo.keys;
    if (keys.unknown) failAt(i, "", "unknown key '" + *keys.unknown + "'");
    std::string name = "Object";
    if (const Json* n = keys.at[kName]) {
      if (!n->is_string()) failAt(i, "name", "expected a string");
      name = n->get<std::string>();
    }
    Transform* parent = fo.parent >= 0 ? &objects_[static_cast<size_t>(fo.parent)].object->transform() : parent_;
    SceneObject& o = scene_.createObject(std::move(name), parent);
    fo.object = &o;
    if (fo.parent < 0) roots_.push_back(&o);

    if (const Json* id = keys.at[kId]) {
      if (!id->is_number_integer()) failAt(i, "id", "expected an integer");
      if (!objectIds_.add(id->get<int64_t>(), &o))
        failAt(i, "id", "object id " + id->dump() + " is used twice");
    }
    if (const Json* t = keys.at[kTag]) {
      if (!t->is_string()) failAt(i, "tag", "expected a string");
      o.setTag(t->get<std::string>());
    }
    if (const Json* l = keys.at[kLayer]) {
      int layer = -1;
      if (l->is_number_integer()) layer = l->get<int>();
      else if (l->is_string()) layer = layers_.index(l->get<std::string>());
      if (!LayerTable::valid(layer)) failAt(i, "layer", l->dump() + " is not a layer index (0-31) or name");
      o.setLayer(layer);
    }
    if (const Json* a = keys.at[kActive]) {
      if (!a->is_boolean()) failAt(i, "active", "expected true or false");
      o.setActive(a->get<bool>());
    }
    Transform& t = o.transform();
    if (const Json* p = keys.at[kPosition]) t.setLocalPosition(vec3(i, *p, "position"));
    if (keys.at[kRotation] && keys.at[kEuler]) failAt(i, "rotation", "give \"rotation\" or \"euler\", not both");
    if (keys.at[kRotation]) {
      Vec4 raw;
      try {
        Codec<Vec4>::read(raw, *keys.at[kRotation], *this);
      } catch (const FieldError& e) {
        failAt(i, "rotation", e.what());
      }
      // Normalising would quietly turn a zero quaternion into no rotation at all.
      if (!(glm::length(raw) > 1e-3f)) failAt(i, "rotation", "[0, 0, 0, 0] is not a rotation");
      t.setLocalRotation(glm::normalize(Quat(raw.w, raw.x, raw.y, raw.z)));
    }
    if (const Json* e = keys.at[kEuler]) t.setLocalEulerAngles(vec3(i, *e, "euler"));
    if (const Json* s = keys.at[kScale]) t.setLocalScale(vec3(i, *s, "scale"));

    for (; nextComponent_ < components_.size() && components_[nextComponent_].owner == i; ++nextComponent_)
      createComponent(components_[nextComponent_], o);
  }

  void createComponent(FlatComponent& fc, SceneObject& o) {
    const Json& j = *fc.json;
    const size_t i = fc.owner;
    if (!j.is_object()) failAt(i, "", "a component is a JSON object");
    const auto& keys = fc.keys;
    if (keys.unknown) failAt(i, "component", "unknown key '" + *keys.unknown + "'");
    const Json* t = keys.at[kType];
    if (!t || !t->is_string()) failAt(i, "component", "needs a \"type\"");
    const std::string& typeName = t->get_ref<const std::string&>();
    const TypeInfo* type = fc.type;
    if (!type) failAt(i, "component " + typeName, "unknown component type '" + typeName + "'");
    if (!type->create) failAt(i, "component " + typeName, "type '" + typeName + "' cannot be created");
    std::unique_ptr<Component> c = type->create();
    if (const Json* e = keys.at[kEnabled]) {
      if (!e->is_boolean()) failAt(i, "component " + typeName + ": enabled", "expected true or false");
      c->setEnabled(e->get<bool>());
    }
    if (keys.at[kFields] && !keys.at[kFields]->is_object())
      failAt(i, "component " + typeName + ": fields", "expected an object of fields by name");
    fc.fields = keys.at[kFields];
    fc.component = &o.addComponent(std::move(c), type->type);
    if (const Json* id = keys.at[kComponentId]) {
      if (!id->is_number_integer()) failAt(i, "component " + typeName + ": id", "expected an integer");
      if (!componentIds_.add(id->get<int64_t>(), fc.component))
        failAt(i, "component " + typeName + ": id", "component id " + id->dump() + " is used twice");
    }
  }

  // A city's fields are read by several threads, a run of components each: a
  // field's codec writes only into its own component and looks objects up in
  // tables made before, and assets are read under a lock. A fault stops the runs
  // after it, and the first in file order is the one thrown. False when it is not
  // worth it.
  bool readFieldsShared() {
    constexpr size_t kRun = 256;
    const unsigned threads = kHostThreads ? std::min(hostCores(), 8u) : 1u;
    const size_t from = next_;
    if (threads < 2 || components_.size() - from < 16 * kRun) return false;
    const size_t runs = (components_.size() - from + kRun - 1) / kRun;
    std::vector<std::exception_ptr> faults(runs);
    std::atomic<size_t> nextRun{0}, firstFault{runs};
    auto work = [&] {
      // From the end, as the tree's shares: the first fault in file order is
      // still met, whatever was met after it.
      for (size_t n; (n = nextRun.fetch_add(1)) < runs;) {
        const size_t k = runs - 1 - n;
        if (k > firstFault.load(std::memory_order_relaxed)) continue;
        const size_t end = std::min(components_.size(), from + (k + 1) * kRun);
        try {
          for (size_t i = from + k * kRun; i < end; ++i) readFields(components_[i]);
        } catch (...) {
          faults[k] = std::current_exception();
          for (size_t f = firstFault.load(); k < f && !firstFault.compare_exchange_weak(f, k);) {
          }
        }
      }
    };
    sideBySide(std::min<size_t>(threads, runs), work);
    if (const size_t f = firstFault.load(); f < runs) std::rethrow_exception(faults[f]);
    next_ = components_.size();
    return true;
  }

  void readFields(const FlatComponent& fc) {
    const Json* f = fc.fields;
    if (!f) return;
    for (const auto& member : f->get_ref<const Json::object_t&>()) {
      const std::string& key = member.first;
      const Json& value = member.second;
      // Built only on failure: this loop runs for every field of the city.
      auto where = [&] { return "component " + fc.type->name + ": field '" + key + "'"; };
      const FieldInfo* info = fc.type->field(key);
      if (!info) failAt(fc.owner, where(), "unknown field of " + fc.type->name);
      try {
        info->read(*fc.component, value, *this);
      } catch (const std::exception& e) {
        failAt(fc.owner, where(), e.what());
      }
    }
  }

  Scene& scene_;
  std::shared_ptr<const SceneDocument> keep_;  // owner of json_, when the builder holds it
  const Json& json_;
  std::string source_;
  Transform* parent_;
  SceneLinks links_;
  const Registry& registry_;
  const LayerTable& layers_;
  Phase phase_ = Phase::index;
  bool started_ = false;
  bool failed_ = false;
  std::string error_;
  bool wasBuilding_ = false;
  size_t next_ = 0;
  size_t nextComponent_ = 0;
  std::vector<FlatObject> objects_;
  std::vector<FlatComponent> components_;
  std::vector<SceneObject*> roots_;
  IdTable<SceneObject> objectIds_;
  IdTable<Component> componentIds_;
  std::map<AssetKey, const Json*> assetTable_;
  std::shared_ptr<void> preloaded_;  // for the entry being read
  std::recursive_mutex readMutex_;  // one asset read at a time
  std::shared_mutex linksMutex_;    // links_.assets, while fields are read side by side
  // Last: its workers stop before anything they might still be reading goes.
  AssetPreload preload_;
};

// doc is copied rather than moved, because the same call also reads its json and source.
SceneBuilder::SceneBuilder(Scene& scene, std::shared_ptr<const SceneDocument> doc, Transform* parent,
                           SceneLinks links)
    : impl_(std::make_unique<Impl>(scene, doc, doc->json, doc->source, parent, std::move(links))) {}
SceneBuilder::SceneBuilder(Scene& scene, const Json& json, std::string source, Transform* parent,
                           SceneLinks links)
    : impl_(std::make_unique<Impl>(scene, nullptr, json, std::move(source), parent, std::move(links))) {}
// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it.
SceneBuilder::~SceneBuilder() = default;
bool SceneBuilder::step(double budgetSeconds) { return impl_->step(budgetSeconds); }
bool SceneBuilder::complete() const { return impl_->complete(); }
float SceneBuilder::progress() const { return impl_->progress(); }
const std::vector<SceneObject*>& SceneBuilder::roots() const { return impl_->roots(); }

}  // namespace engine
