/*
 * Supplies the component types, the asset kind and the temporary folder that scene tests share.
 * Part writes each lifecycle hook to one log and notes what it saw at creation, so tests can check
 * both order and state, and registerTypes ties the C++ fields to the names used in JSON. The log
 * and the paint counter live as long as the process, so a test that reads them must clear them
 * first.
 */
#pragma once
// Component and asset types that scene-file tests build scenes from.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"

namespace scenetest {

using namespace engine;

// A static inside an inline function, so all test files that include this header and are linked
// together share one log.
inline std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}

enum class Mode { slow, fast };

struct Paint {
  static constexpr const char* kAssetKind = "paint";
  std::string colour;
  // Counts paints read successfully, which lets a test tell one shared asset from two equal ones.
  static int& reads() {
    static int n = 0;
    return n;
  }
};

struct Part : Component {
  float speed = 0.f;
  int count = 0;
  std::string label;
  Mode mode = Mode::slow;
  Ref<SceneObject> target;
  Ref<Part> buddy;
  std::vector<Ref<SceneObject>> list;
  std::shared_ptr<Paint> paint;
  std::shared_ptr<const ObjectTemplate> spawn;

  // What the component saw when its onCreate ran.
  float speedAtCreate = -1.f;
  bool targetAtCreate = false;
  size_t childrenAtCreate = 0;

  // Entries are the object's name, a dot and the hook, as in "Stop.create"; objects of the same
  // name cannot be told apart in the log.
  void onCreate() override {
    speedAtCreate = speed;
    targetAtCreate = static_cast<bool>(target);
    childrenAtCreate = object().transform().childCount();
    hookLog().push_back(object().name() + ".create");
  }
  void onEnable() override { hookLog().push_back(object().name() + ".enable"); }
  void onStart() override { hookLog().push_back(object().name() + ".start"); }
  void onDisable() override { hookLog().push_back(object().name() + ".disable"); }
  void onDestroy() override { hookLog().push_back(object().name() + ".destroy"); }
};

// A second type, so that a reference of the wrong type can be tried.
struct Marker : Component {
  int value = 0;
};

inline void registerTypes(Registry& r) {
  registerEngineComponents(r);
  // The numbers must match the order of the enumerators in Mode; reordering one without the other
  // would swap the meaning of the names.
  r.enumeration<Mode>("Mode", {{"slow", 0}, {"fast", 1}});
  r.type<Part>("Part")
      .field("speed", &Part::speed)
      .field("count", &Part::count)
      .field("label", &Part::label)
      .field("mode", &Part::mode)
      .field("target", &Part::target)
      .field("buddy", &Part::buddy)
      .field("list", &Part::list)
      .field("paint", &Part::paint)
      .field("spawn", &Part::spawn);
  r.type<Marker>("Marker").field("value", &Marker::value);
  AssetKind paint;
  paint.name = Paint::kAssetKind;
  // The asset travels as shared_ptr<void>, so read and write have to agree that it is a Paint; the
  // cast in write does not check.
  paint.read = [](const Json& j, FieldReader&) -> std::shared_ptr<void> {
    if (!j.is_object() || !j.contains("colour") || !j["colour"].is_string())
      throw FieldError("a paint needs a \"colour\"");
    // Comes after the check, so a refused definition is not counted.
    ++Paint::reads();
    auto p = std::make_shared<Paint>();
    p->colour = j["colour"].get<std::string>();
    return p;
  };
  paint.write = [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
    return Json{{"colour", std::static_pointer_cast<Paint>(a)->colour}};
  };
  r.addAssetKind(paint);
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders within one process.
    path = std::filesystem::temp_directory_path() /
           ("stopline-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    // Clears what an earlier process with the same id may have left behind.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, as an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(path, ec);
  }
  // The name may contain folders, as in "templates/Bus.json"; they are created on the way.
  std::string file(const std::string& name, const std::string& text) const {
    const auto p = path / name;
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

}  // namespace scenetest
