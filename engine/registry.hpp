#pragma once
// Type registry: each component type's class name as the game names it, its
// fields (for scene files) and its named operations (for calls by name).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.hpp"
#include "engine/json.hpp"
#include "engine/math.hpp"
#include "engine/value.hpp"

namespace engine {

class SceneObject;
class Registry;

// Raised by a field codec; the scene loader adds file, object path and field name.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a codec needs from the scene reader: ids to objects, names to assets.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  virtual SceneObject* objectById(int64_t id) = 0;
  virtual Component* componentById(int64_t id) = 0;
  // Named assets (templates, textures, materials, meshes): `kind` picks the table.
  virtual std::shared_ptr<void> asset(const std::string& kind, const Json& ref) = 0;
  virtual const Registry& registry() const = 0;
  // Inside an asset kind's `read`: what the kind's preload job made for the
  // entry being read (see AssetKind::preload), null when there is none.
  virtual std::shared_ptr<void> preloaded() { return nullptr; }
};

class FieldWriter {
 public:
  virtual ~FieldWriter() = default;
  // Id of an object or component in the file being written; -1 when it is
  // outside what is written (the reference is then stored as null).
  virtual int64_t idOf(const SceneObject* o) = 0;
  virtual int64_t idOf(const Component* c) = 0;
  virtual Json assetRef(const std::string& kind, const std::shared_ptr<void>& asset) = 0;
  virtual const Registry& registry() const = 0;
};

// JSON conversion of one field type. Specialise for new types next to them.
template <class T, class Enable = void>
struct Codec;

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::string* nameOf(int v) const;
  const int* valueOf(const std::string& n) const;
};

// A kind of shared asset that fields can refer to (textures, materials, meshes,
// templates). `read` turns a reference or an inline definition into the asset;
// `write` gives what a scene file stores for it.
struct AssetKind {
  std::string name;
  std::function<std::shared_ptr<void>(const Json& ref, FieldReader& r)> read;
  std::function<Json(const std::shared_ptr<void>& asset, FieldWriter& w)> write;
  // Optional: the slow part of `read` for an entry of a file's "assets" table
  // (reading and decoding files), split off so that a worker thread may do it
  // while the file's objects are built. Asked on the builder's thread, it gives
  // a job that touches no engine state, or none when there is nothing to do
  // ahead (a primitive, an asset loaded already). `read` finds the job's result
  // through FieldReader::preloaded(); with none there (no job, a failed one, or
  // one no worker came to in time) `read` does all the work, errors included.
  struct PreloadJob {
    std::function<std::shared_ptr<void>()> run;
    // Bytes it makes, where that is known cheaply (a picture's pixels): the
    // costliest jobs start first, so the longest is not begun last; the rest
    // follow in the file's order.
    uint64_t cost = 0;

    PreloadJob() = default;
    template <class F>
      requires(!std::is_same_v<std::decay_t<F>, PreloadJob>)
    PreloadJob(F run, uint64_t cost = 0) : run(std::move(run)), cost(cost) {}
    explicit operator bool() const { return bool(run); }
    std::shared_ptr<void> operator()() const { return run(); }
  };
  std::function<PreloadJob(const Json& entry)> preload;
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, FieldReader&)> read;
  std::function<Json(const Component&, FieldWriter&)> write;
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&, const Value&)> invoke;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::map<std::string, OperationInfo> operations;
  const FieldInfo* field(const std::string& n) const;
  const OperationInfo* operation(const std::string& n) const;
};

// Argument conversion for operations called by name.
template <class A> struct ArgOf;
template <> struct ArgOf<bool> { static bool get(const Value& v); };
template <> struct ArgOf<int> { static int get(const Value& v); };
template <> struct ArgOf<float> { static float get(const Value& v); };
template <> struct ArgOf<std::string> { static std::string get(const Value& v); };

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), info_(t) {}

  template <class F>
  TypeBuilder& field(const std::string& name, F T::*member) {
    info_.fields.push_back(
        {name,
         [member](Component& c, const Json& j, FieldReader& r) {
           Codec<F>::read(static_cast<T&>(c).*member, j, r);
         },
         [member](const Component& c, FieldWriter& w) {
           return Codec<F>::write(static_cast<const T&>(c).*member, w);
         }});
    return *this;
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)()) {
    info_.operations[name] = {name, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }};
    return *this;
  }
  template <class A>
  TypeBuilder& op(const std::string& name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.operations[name] = {name, [fn](Component& c, const Value& v) {
                                (static_cast<T&>(c).*fn)(ArgOf<Arg>::get(v));
                              }};
    return *this;
  }
  // Copies the fields and operations of an already registered base type.
  template <class B>
  TypeBuilder& base();

 private:
  Registry& reg_;
  TypeInfo& info_;
};

class Registry {
 public:
  // Registers a component type under the name the game gives it.
  template <class T>
  TypeBuilder<T> type(const std::string& name) {
    TypeInfo& t = add(name, typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    return TypeBuilder<T>(*this, t);
  }
  template <class E>
  void enumeration(const std::string& name, std::vector<std::pair<std::string, int>> values) {
    enums_[typeid(E)] = EnumInfo{name, std::move(values)};
  }

  void addAssetKind(AssetKind kind) { assetKinds_[kind.name] = std::move(kind); }
  const AssetKind* assetKind(const std::string& name) const {
    auto it = assetKinds_.find(name);
    return it == assetKinds_.end() ? nullptr : &it->second;
  }

  const TypeInfo* find(const std::string& name) const;
  const TypeInfo* find(std::type_index t) const;
  const EnumInfo* enumInfo(std::type_index t) const;
  std::vector<const TypeInfo*> types() const;

 private:
  TypeInfo& add(const std::string& name, std::type_index t);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::type_index, EnumInfo> enums_;
  std::unordered_map<std::string, AssetKind> assetKinds_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
  const TypeInfo* b = reg_.find(typeid(B));
  if (!b) throw std::logic_error("base type registered after " + info_.name);
  info_.fields.insert(info_.fields.begin(), b->fields.begin(), b->fields.end());
  for (auto& [n, o] : b->operations) info_.operations.emplace(n, o);
  return *this;
}

// Calls `operation` on every component of `object` that offers it (components
// of disabled or inactive objects too, as a message would). Returns how many.
int callByName(SceneObject& object, const std::string& operation, const Value& arg = {});

// A list of (target object, operation, argument) calls, as UI events in scene files hold.
struct EventCall {
  Ref<SceneObject> target;
  std::string operation;
  Value argument;
};
struct EventList {
  std::vector<EventCall> calls;
  std::vector<std::function<void(const Value&)>> listeners;  // added by code
  // Fires the listeners, then the calls. `dynamicArg` replaces arguments for
  // calls that store none (a toggle passes its new value).
  void fire(const Value& dynamicArg = {}) const;
};

// ---- Codecs for the common field types -------------------------------------

template <> struct Codec<bool> {
  static void read(bool& v, const Json& j, FieldReader&);
  static Json write(const bool& v, FieldWriter&) { return v; }
};
template <> struct Codec<int> {
  static void read(int& v, const Json& j, FieldReader&);
  static Json write(const int& v, FieldWriter&) { return v; }
};
template <> struct Codec<float> {
  static void read(float& v, const Json& j, FieldReader&);
  static Json write(const float& v, FieldWriter&) { return v; }
};
template <> struct Codec<double> {
  static void read(double& v, const Json& j, FieldReader&);
  static Json write(const double& v, FieldWriter&) { return v; }
};
template <> struct Codec<std::string> {
  static void read(std::string& v, const Json& j, FieldReader&);
  static Json write(const std::string& v, FieldWriter&) { return v; }
};
template <> struct Codec<Vec2> {
  static void read(Vec2& v, const Json& j, FieldReader&);
  static Json write(const Vec2& v, FieldWriter&) { return Json::array({v.x, v.y}); }
};
template <> struct Codec<Vec3> {
  static void read(Vec3& v, const Json& j, FieldReader&);
  static Json write(const Vec3& v, FieldWriter&) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct Codec<Vec4> {
  static void read(Vec4& v, const Json& j, FieldReader&);
  static Json write(const Vec4& v, FieldWriter&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <> struct Codec<Quat> {  // stored as [x, y, z, w]
  static void read(Quat& v, const Json& j, FieldReader&);
  static Json write(const Quat& v, FieldWriter&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

// Enumerations, stored by value name.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(E& v, const Json& j, FieldReader& r) {
    const EnumInfo* info = r.registry().enumInfo(typeid(E));
    if (!info) throw FieldError("enumeration not registered");
    if (!j.is_string()) throw FieldError("expected the name of a " + info->name + " value");
    const int* x = info->valueOf(j.get<std::string>());
    if (!x) throw FieldError("'" + j.get<std::string>() + "' is not a " + info->name + " value");
    v = static_cast<E>(*x);
  }
  static Json write(const E& v, FieldWriter& w) {
    const EnumInfo* info = w.registry().enumInfo(typeid(E));
    if (!info) throw FieldError("enumeration not registered");
    const std::string* n = info->nameOf(static_cast<int>(v));
    if (!n) throw FieldError("value " + std::to_string(static_cast<int>(v)) + " has no name");
    return *n;
  }
};

// References: {"object": id} for scene objects, {"component": id} for components, null.
template <> struct Codec<Ref<SceneObject>> {
  static void read(Ref<SceneObject>& v, const Json& j, FieldReader& r);
  static Json write(const Ref<SceneObject>& v, FieldWriter& w);
};
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void read(Ref<T>& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_object() || !j.contains("component") || !j["component"].is_number_integer())
      throw FieldError("expected {\"component\": id} or null");
    Component* c = r.componentById(j["component"].get<int64_t>());
    if (!c) throw FieldError("dangling component reference " + j["component"].dump());
    T* t = dynamic_cast<T*>(c);
    if (!t) throw FieldError("component " + j["component"].dump() + " has the wrong type");
    v = Ref<T>(t);
  }
  static Json write(const Ref<T>& v, FieldWriter& w) {
    if (!v) return nullptr;
    int64_t id = w.idOf(static_cast<const Component*>(v.get()));
    return id < 0 ? Json(nullptr) : Json{{"component", id}};
  }
};
// The transform of an object is referenced through its object.
template <> struct Codec<Transform*> {
  static void read(Transform*& v, const Json& j, FieldReader& r);
  static Json write(Transform* const& v, FieldWriter& w);
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(std::vector<T>& v, const Json& j, FieldReader& r) {
    if (!j.is_array()) throw FieldError("expected an array");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::read(v[i], j[i], r);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json write(const std::vector<T>& v, FieldWriter& w) {
    Json a = Json::array();
    for (const T& x : v) a.push_back(Codec<T>::write(x, w));
    return a;
  }
};

// Plain records (such as one line of a list): declare their fields once.
//   template <> struct Codec<BusLine> : RecordCodec<BusLine> { static void fields(RecordFields<BusLine>&); };
template <class R>
class RecordFields {
 public:
  RecordFields(const Json* in, Json* out, R* rec, const R* crec, FieldReader* r, FieldWriter* w)
      : in_(in), out_(out), rec_(rec), crec_(crec), r_(r), w_(w) {}
  template <class F>
  RecordFields& field(const char* name, F R::*m) {
    if (in_) {
      auto it = in_->find(name);
      if (it != in_->end()) {
        try {
          Codec<F>::read(rec_->*m, *it, *r_);
        } catch (const FieldError& e) {
          throw FieldError(std::string(name) + ": " + e.what());
        }
      }
      ++seen_;
    } else {
      (*out_)[name] = Codec<F>::write(crec_->*m, *w_);
    }
    names_.push_back(name);
    return *this;
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  const Json* in_;
  Json* out_;
  R* rec_;
  const R* crec_;
  FieldReader* r_;
  FieldWriter* w_;
  int seen_ = 0;
  std::vector<std::string> names_;
};

template <class R>
struct RecordCodec {
  static void read(R& v, const Json& j, FieldReader& r) {
    if (!j.is_object()) throw FieldError("expected an object");
    RecordFields<R> f(&j, nullptr, &v, nullptr, &r, nullptr);
    Codec<R>::fields(f);
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (auto& n : f.names()) known |= (n == it.key());
      if (!known) throw FieldError("unknown field '" + it.key() + "'");
    }
  }
  static Json write(const R& v, FieldWriter& w) {
    Json out = Json::object();
    RecordFields<R> f(nullptr, &out, nullptr, &v, nullptr, &w);
    Codec<R>::fields(f);
    return out;
  }
};

// Shared assets: T names its kind with `static constexpr const char* kAssetKind`.
template <class T>
struct Codec<std::shared_ptr<T>, std::void_t<decltype(T::kAssetKind)>> {
  static void read(std::shared_ptr<T>& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    v = std::static_pointer_cast<T>(r.asset(T::kAssetKind, j));
    if (!v) throw FieldError(std::string("no ") + T::kAssetKind + " " + j.dump());
  }
  static Json write(const std::shared_ptr<T>& v, FieldWriter& w) {
    if (!v) return nullptr;
    return w.assetRef(T::kAssetKind, std::const_pointer_cast<std::remove_const_t<T>>(v));
  }
};

// UI event lists: [{"target": {"object": id}, "operation": "Name", "argument": ...}].
template <> struct Codec<EventList> {
  static void read(EventList& v, const Json& j, FieldReader& r);
  static Json write(const EventList& v, FieldWriter& w);
};

}  // namespace engine
