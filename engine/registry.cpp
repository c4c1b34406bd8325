/*
 * Keeps the tables of component types and enumerations, and converts JSON and Value data to and
 * from typed C++ data. Registration goes through add, whose TypeInfo a TypeBuilder then fills;
 * lookups hand back pointers into the tables, or null. At run time EventList::fire passes each
 * stored call to callByName, which offers it to the components of the target. The codecs check the
 * shape of the JSON and throw FieldError on a mismatch, and object references go through the
 * reader's and writer's id mapping.
 */
#include "engine/registry.hpp"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace engine {

// Meant for messages: strings are quoted so that the text "1" can be told from the number 1, and
// floats print with six decimals, 0.5 as 0.500000.
std::string describeValue(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return std::to_string(f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
  };
  return std::visit(V{}, v);
}

// When two names share a number, the first one listed wins, so that is the name a scene file gets.
const std::string* EnumInfo::nameOf(int v) const {
  for (auto& [n, x] : values)
    if (x == v) return &n;
  return nullptr;
}
// Returns a pointer rather than the number, so that a value of 0 stays distinct from an unknown
// name.
const int* EnumInfo::valueOf(const std::string& n) const {
  for (auto& [k, x] : values)
    if (k == n) return &x;
  return nullptr;
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OperationInfo* TypeInfo::operation(const std::string& n) const {
  auto it = operations.find(n);
  return it == operations.end() ? nullptr : &it->second;
}

TypeInfo& Registry::add(const std::string& name, std::type_index t) {
  auto& slot = byName_[name];
  // A name registered again keeps its TypeInfo object, so pointers obtained earlier from find
  // still point at it. The heap allocation also keeps the address fixed when the map rehashes,
  // which byType_ relies on for its plain pointers.
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = name;
  slot->type = t;
  // TypeBuilder appends to the fields, so without clearing, a second registration would list them
  // twice.
  slot->fields.clear();
  slot->operations.clear();
  byType_[t] = slot.get();
  return *slot;
}

const TypeInfo* Registry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* Registry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}
const EnumInfo* Registry::enumInfo(std::type_index t) const {
  auto it = enums_.find(t);
  return it == enums_.end() ? nullptr : &it->second;
}
std::vector<const TypeInfo*> Registry::types() const {
  std::vector<const TypeInfo*> out;
  // The order is that of a hash map, so callers that need a stable listing must sort it.
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

// ---- arguments --------------------------------------------------------------

bool ArgOf<bool>::get(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i != 0;
  if (auto* f = std::get_if<float>(&v)) return *f != 0.f;
  // A missing argument counts as the type's zero value here and in the other conversions, so an
  // operation with a parameter can be called without one.
  if (std::holds_alternative<std::monostate>(v)) return false;
  throw std::invalid_argument("expected a bool argument, got " + describeValue(v));
}
int ArgOf<int>::get(const Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
  if (std::holds_alternative<std::monostate>(v)) return 0;
  throw std::invalid_argument("expected an int argument, got " + describeValue(v));
}
float ArgOf<float>::get(const Value& v) {
  // Unlike the int conversion, this one has no case for a bool, which ends in the exception.
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  if (std::holds_alternative<std::monostate>(v)) return 0.f;
  throw std::invalid_argument("expected a float argument, got " + describeValue(v));
}
std::string ArgOf<std::string>::get(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (std::holds_alternative<std::monostate>(v)) return {};
  throw std::invalid_argument("expected a string argument, got " + describeValue(v));
}

int callByName(SceneObject& object, const std::string& operation, const Value& arg) {
  int n = 0;
  // Copy: an operation may add or remove components.
  std::vector<Ref<Component>> comps;
  for (auto& c : object.components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    // An operation run earlier in this loop may have destroyed a later component. Its Ref then
    // reads as null, and one still in memory but already marked destroyed is skipped too.
    if (!c || c->destroyed()) continue;
    n += c->call(operation, arg) ? 1 : 0;
  }
  return n;
}

void EventList::fire(const Value& dynamicArg) const {
  for (auto& l : listeners) l(dynamicArg);
  for (auto& call : calls) {
    SceneObject* t = call.target.get();
    // A target that was never set or no longer exists drops its call without a warning; the
    // warning below is for a living object whose components all lack the operation.
    if (!t) continue;
    // A stored argument wins: a call holding 5, fired with true, passes 5, while a call holding
    // none passes true.
    const Value& arg = hasValue(call.argument) ? call.argument : dynamicArg;
    if (callByName(*t, call.operation, arg) == 0)
      logWarning(t->path(), ": no component offers '", call.operation, "'");
  }
}

// ---- codecs -----------------------------------------------------------------

void Codec<bool>::read(bool& v, const Json& j, FieldReader&) {
  // Scene files are read strictly, without the conversions that ArgOf allows: 0 or 1 is refused
  // here.
  if (!j.is_boolean()) throw FieldError("expected true or false");
  v = j.get<bool>();
}
void Codec<int>::read(int& v, const Json& j, FieldReader&) {
  // True for signed and unsigned JSON integers alike; 1.0 is a floating-point number and is
  // refused.
  if (!j.is_number_integer()) throw FieldError("expected an integer");
  // Read wide, so a value beyond 32 bits is refused instead of wrapped.
  const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(INT_MAX)
                                           : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
  if (!fits) throw FieldError(j.dump() + " does not fit a 32-bit integer");
  v = j.get<int>();
}
namespace {
// A number beyond a float's range would become infinity and spread into poses.
// `of`: the length of the array it is an element of, 0 for a single number.
float finiteFloat(const Json& j, int of) {
  if (!j.is_number())
    throw FieldError(of ? "expected an array of " + std::to_string(of) + " numbers" : std::string("expected a number"));
  const double d = j.get<double>();
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with values such as 1e39.
  if (!(std::fabs(d) <= double(FLT_MAX))) throw FieldError(j.dump() + " is beyond the range of a float");
  return static_cast<float>(d);
}
}  // namespace
void Codec<float>::read(float& v, const Json& j, FieldReader&) { v = finiteFloat(j, 0); }
void Codec<double>::read(double& v, const Json& j, FieldReader&) {
  if (!j.is_number()) throw FieldError("expected a number");
  v = j.get<double>();
}
void Codec<std::string>::read(std::string& v, const Json& j, FieldReader&) {
  if (!j.is_string()) throw FieldError("expected a string");
  v = j.get<std::string>();
}

namespace {
template <int N>
void readFloats(float* out, const Json& j) {
  // Callers pass the address of a vector's x, so the N components must lie one after another in
  // memory.
  if (!j.is_array() || j.size() != N) throw FieldError("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) out[i] = finiteFloat(j[i], N);
}
}  // namespace

void Codec<Vec2>::read(Vec2& v, const Json& j, FieldReader&) { readFloats<2>(&v.x, j); }
void Codec<Vec3>::read(Vec3& v, const Json& j, FieldReader&) { readFloats<3>(&v.x, j); }
void Codec<Vec4>::read(Vec4& v, const Json& j, FieldReader&) { readFloats<4>(&v.x, j); }
void Codec<Quat>::read(Quat& v, const Json& j, FieldReader&) {
  float f[4];
  readFloats<4>(f, j);
  // The file order is x, y, z, w but the constructor takes w first. Normalizing keeps it a pure
  // rotation when the file holds rounded or scaled numbers: [0, 0, 0, 2] becomes the identity.
  v = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
}

namespace {
SceneObject* readObjectRef(const Json& j, FieldReader& r) {
  if (j.is_null()) return nullptr;
  if (!j.is_object() || !j.contains("object") || !j["object"].is_number_integer())
    throw FieldError("expected {\"object\": id} or null");
  SceneObject* o = r.objectById(j["object"].get<int64_t>());
  // Null is a valid way to say no object, but an id that finds nothing is an error, so a broken
  // link does not load as an empty one.
  if (!o) throw FieldError("dangling object reference " + j["object"].dump());
  return o;
}
Json writeObjectRef(const SceneObject* o, FieldWriter& w) {
  if (!o) return nullptr;
  int64_t id = w.idOf(o);
  // A negative id marks an object outside what is being written; null is stored because an id
  // would dangle on reading.
  return id < 0 ? Json(nullptr) : Json{{"object", id}};
}
}  // namespace

void Codec<Ref<SceneObject>>::read(Ref<SceneObject>& v, const Json& j, FieldReader& r) {
  v = Ref<SceneObject>(readObjectRef(j, r));
}
Json Codec<Ref<SceneObject>>::write(const Ref<SceneObject>& v, FieldWriter& w) {
  return writeObjectRef(v.get(), w);
}
void Codec<Transform*>::read(Transform*& v, const Json& j, FieldReader& r) {
  SceneObject* o = readObjectRef(j, r);
  v = o ? &o->transform() : nullptr;
}
Json Codec<Transform*>::write(Transform* const& v, FieldWriter& w) {
  return writeObjectRef(v ? &v->object() : nullptr, w);
}

void Codec<EventList>::read(EventList& v, const Json& j, FieldReader& r) {
  if (!j.is_array()) throw FieldError("expected an array of calls");
  // Only the stored calls are replaced; listeners added by code survive a read.
  v.calls.clear();
  for (auto& c : j) {
    if (!c.is_object() || !c.contains("operation") || !c["operation"].is_string())
      throw FieldError("a call needs \"target\" and \"operation\"");
    EventCall call;
    // A missing target is read like null: the call is kept, and fire passes over it.
    call.target = Ref<SceneObject>(readObjectRef(c.value("target", Json()), r));
    call.operation = c["operation"].get<std::string>();
    if (c.contains("argument")) {
      const Json& a = c["argument"];
      // The integer test must precede the general number test, which accepts integers as well. So
      // 3 stays an int and 3.0 becomes a float.
      if (a.is_boolean()) call.argument = a.get<bool>();
      else if (a.is_number_integer()) call.argument = a.get<int>();
      else if (a.is_number()) call.argument = a.get<float>();
      else if (a.is_string()) call.argument = a.get<std::string>();
      else if (!a.is_null()) throw FieldError("an argument is a bool, int, float or string");
    }
    v.calls.push_back(std::move(call));
  }
}

Json Codec<EventList>::write(const EventList& v, FieldWriter& w) {
  Json a = Json::array();
  for (auto& c : v.calls) {
    Json e{{"target", writeObjectRef(c.target.get(), w)}, {"operation", c.operation}};
    std::visit(
        [&](auto&& x) {
          using X = std::decay_t<decltype(x)>;
          // An empty argument writes no key, so reading it back leaves the call without one and
          // fire still hands it the dynamic argument.
          if constexpr (!std::is_same_v<X, std::monostate>) e["argument"] = x;
        },
        c.argument);
    a.push_back(e);
  }
  return a;
}

}  // namespace engine
