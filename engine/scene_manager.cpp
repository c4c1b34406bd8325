#include "engine/scene_manager.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "engine/log.hpp"
#include "engine/platform/host.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"

namespace engine {

namespace {

std::string notListed(const std::string& name) {
  return "scene '" + name + "' is not in the build's list of scenes";
}

// Progress: parsing (off the main thread) counts up to kParsed, building the
// objects in slices up to kBuilt, the systems' preparation towards kPrepared,
// the switch itself completes it.
constexpr float kParsed = 0.1f;
constexpr float kBuilt = 0.95f;
constexpr float kPrepared = 0.99f;  // the systems' preparation approaches it

}  // namespace

class BackgroundLoad : public LoadOperation {
 public:
  ~BackgroundLoad() override {
    // The worker writes into this object through a raw pointer, so it must end before the members
    // go. Destroying a std::thread that is still joinable would also terminate the program.
    if (worker.joinable()) worker.join();
  }
  float progress() const override { return progress_; }
  bool done() const override { return done_; }
  bool failed() const override { return failed_; }
  const std::string& error() const override { return error_; }

  void report(float p) {
    // A lower value is ignored, so that progress never goes backwards.
    if (p > progress_) progress_ = std::min(p, 1.f);
  }
  void finish() {
    report(1.f);
    done_ = true;
  }
  // Also serves cancellation. It does not stop a parse that is still running; the destructor waits
  // for that.
  void fail(std::string why) {
    builder.reset();
    scene.reset();
    failed_ = true;
    done_ = true;
    error_ = std::move(why);
  }

  std::string name;
  std::string file;
  SceneManager::Builder code;
  // Written by the worker, then `parsed` is raised; read after it.
  std::thread worker;
  std::atomic<bool> parsed{false};
  std::shared_ptr<SceneDocument> doc;
  std::string parseError;
  // Main thread only. The builder goes before the scene it builds into.
  std::unique_ptr<Scene> scene;
  std::unique_ptr<SceneBuilder> builder;
  bool ready = false;  // built, and the systems' preparation done

 private:
  float progress_ = 0.f;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
};

namespace {
void parseInto(BackgroundLoad& op) {
  try {
    op.doc = std::make_shared<SceneDocument>(readSceneDocument(op.file));
  } catch (const std::exception& e) {
    op.parseError = e.what();
  }
  op.parsed.store(true, std::memory_order_release);
}
}  // namespace

struct SceneManager::Impl {
  struct Source {
    Builder builder;
    std::string file;
  };
  std::map<std::string, Source> sources;
  std::vector<std::string> order;
  std::string pending;
  std::string activeName;
  std::shared_ptr<BackgroundLoad> background;
  std::shared_ptr<BackgroundLoad> prepared;  // parsing ahead of its load
  // Frees parsed documents that are no longer needed.
  std::thread reaper;
  // Built from and done with, waiting for the switch to be over.
  std::shared_ptr<SceneDocument> spent;

  // A city's parsed text is hundreds of thousands of small allocations: freeing
  // them took a frame of its own on the main thread, so a worker does it, but
  // not while a load runs towards its switch: beside it, it slowed the switch
  // frame down by half.
  void release(std::shared_ptr<SceneDocument> doc) {
    if (!doc || !kHostThreads) return;
    if (reaper.joinable()) reaper.join();
    reaper = std::thread([d = std::move(doc)]() mutable { d.reset(); });
  }
  ~Impl() {
    if (reaper.joinable()) reaper.join();
  }
};

SceneManager::SceneManager() : impl_(std::make_unique<Impl>()) {}
SceneManager::~SceneManager() { clear(); }

void SceneManager::clear() {
  cancelBackground("the scene manager was cleared");
  impl_->prepared.reset();
  impl_->release(std::move(impl_->spent));
  if (impl_->reaper.joinable()) impl_->reaper.join();
  active_.reset();
  impl_->pending.clear();
  impl_->activeName.clear();
}

void SceneManager::forgetScenes() {
  impl_->sources.clear();
  impl_->order.clear();
}

void SceneManager::addScene(const std::string& name, Builder builder) {
  // Adding a known name again replaces its source but keeps its place in the order.
  if (!impl_->sources.count(name)) impl_->order.push_back(name);
  impl_->sources[name] = {std::move(builder), {}};
}

void SceneManager::addSceneFile(const std::string& name, const std::string& path) {
  if (!impl_->sources.count(name)) impl_->order.push_back(name);
  impl_->sources[name] = {{}, path};
}

void SceneManager::setBackgroundPriority(LoadPriority p) {
  switch (p) {
    case LoadPriority::low: budget_ = 0.012; break;
    case LoadPriority::belowNormal: budget_ = 0.016; break;
    case LoadPriority::normal: budget_ = 0.022; break;
    case LoadPriority::high: budget_ = 0.033; break;
  }
  keepFrameRate_ = p == LoadPriority::low;
}

double SceneManager::sliceBudget() {
  const auto now = std::chrono::steady_clock::now();
  double budget = budget_;
  // Low priority takes what a 30 fps frame leaves after the rest of the last
  // frame (its drawing, the loading screen's own work), but never less than 10 ms.
  if (keepFrameRate_ && lastSliceEnd_.time_since_epoch().count() != 0) {
    const double rest = std::chrono::duration<double>(now - lastSliceEnd_).count();
    budget = std::clamp(1.0 / 30.0 - 0.003 - rest, 0.010, 0.030);
  }
  return budget;
}

bool SceneManager::has(const std::string& name) const { return impl_->sources.count(name) > 0; }
std::vector<std::string> SceneManager::names() const { return impl_->order; }
const std::string& SceneManager::activeName() const { return impl_->activeName; }
bool SceneManager::loadingInBackground() const { return impl_->background != nullptr; }

bool SceneManager::load(const std::string& name) {
  if (!has(name)) {
    logError(notListed(name));
    return false;
  }
  cancelBackground("replaced by loading '" + name + "'");
  // Only the name is stored; the next update() builds the scene. A second call before then
  // overwrites the first.
  impl_->pending = name;
  return true;
}

bool SceneManager::loadNow(const std::string& name, std::string* error) {
  auto it = impl_->sources.find(name);
  auto failWith = [&](const std::string& msg) {
    if (error) *error = msg;
    logError(msg);
    return false;
  };
  // An unknown name returns before anything is cancelled, so a running load or queued switch is
  // left alone.
  if (it == impl_->sources.end()) return failWith(notListed(name));
  cancelBackground("replaced by loading '" + name + "'");
  impl_->pending.clear();
  auto scene = std::make_unique<Scene>(name);
  // While this flag is set, SceneObject::refreshActive() fires no enable or disable hooks. The old
  // scene stays active during the build and remains so if it fails.
  scene->setBuilding(true);
  try {
    if (it->second.builder)
      it->second.builder(*scene);
    else
      loadSceneFile(*scene, it->second.file);
  } catch (const std::exception& e) {
    // The half-built scene goes without a single hook having run.
    return failWith("scene '" + name + "' failed to load: " + e.what());
  }
  scene->setBuilding(false);
  impl_->activeName = name;
  activate(std::move(scene));
  return true;
}

std::shared_ptr<LoadOperation> SceneManager::loadInBackground(const std::string& name) {
  auto it = impl_->sources.find(name);
  if (it == impl_->sources.end()) {
    logError(notListed(name));
    return nullptr;
  }
  cancelBackground("replaced by loading '" + name + "'");
  impl_->pending.clear();
  if (impl_->prepared && impl_->prepared->name == name) {
    impl_->background = std::move(impl_->prepared);
    return impl_->background;
  }
  impl_->background = startParse(name, it->second.builder, it->second.file);
  return impl_->background;
}

void SceneManager::prepare(const std::string& name) {
  auto it = impl_->sources.find(name);
  if (it == impl_->sources.end() || it->second.builder) return;
  if (impl_->prepared && impl_->prepared->name == name) return;
  impl_->prepared = startParse(name, {}, it->second.file);
}

std::shared_ptr<BackgroundLoad> SceneManager::startParse(const std::string& name, const Builder& code,
                                                         const std::string& file) {
  auto op = std::make_shared<BackgroundLoad>();
  op->name = name;
  op->code = code;
  op->file = file;
  // Without threads the text is parsed in the first slice, on the main thread.
  if (!op->code && kHostThreads) {
    BackgroundLoad* raw = op.get();  // the operation joins the worker before it goes
    op->worker = std::thread([raw] { parseInto(*raw); });
  }
  return op;
}

void SceneManager::cancelBackground(const std::string& why) {
  if (!impl_->background) return;
  // If the caller kept no handle, this is the last owner, and leaving the function waits for a
  // parse still in progress.
  auto op = std::move(impl_->background);
  logInfo("background load of '", op->name, "' cancelled: ", why);
  op->fail("cancelled: " + why);
}

void SceneManager::advanceBackground() { advanceLoad(impl_->background, true); }

// `slot` holds the load (the running one, or one prepared ahead of its request,
// which is built but not switched to).
void SceneManager::advanceLoad(std::shared_ptr<BackgroundLoad>& slot, bool activateWhenDone) {
  std::shared_ptr<BackgroundLoad> op = slot;
  auto failWith = [&](const std::string& msg) {
    logError(msg);
    slot.reset();
    op->fail(msg);
  };
  if (!op->scene) {
    if (!op->code) {
      if (!kHostThreads && !op->parsed.load(std::memory_order_acquire)) parseInto(*op);
      if (!op->parsed.load(std::memory_order_acquire)) return;
      if (op->worker.joinable()) op->worker.join();
      if (!op->doc) return failWith("scene '" + op->name + "' failed to load: " + op->parseError);
    }
    op->scene = std::make_unique<Scene>(op->name);
    op->scene->setBuilding(true);
    if (op->code) {
      // Scenes built in code have no slices: they are built in one go.
      try {
        op->code(*op->scene);
      } catch (const std::exception& e) {
        return failWith("scene '" + op->name + "' failed to load: " + e.what());
      }
    } else {
      op->builder = std::make_unique<SceneBuilder>(*op->scene, op->doc);
      op->report(kParsed);
      return;  // the parse result arrived this frame; building starts with the next
    }
  }
  using SteadyClock = std::chrono::steady_clock;
  const double budget = sliceBudget();
  const SteadyClock::time_point deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(budget));
  if (op->builder) {
    try {
      const bool finished = op->builder->step(budget);
      lastSliceEnd_ = SteadyClock::now();
      op->report(kParsed + (kBuilt - kParsed) * op->builder->progress());
      if (!finished) return;
    } catch (const std::exception& e) {
      return failWith("scene '" + op->name + "' failed to load: " + e.what());
    }
    op->builder.reset();
    if (impl_->spent) impl_->release(std::move(impl_->spent));
    impl_->spent = std::move(op->doc);
  }
  // What is left of the slice goes to the preparation (the whole switch waits for it).
  if (!op->ready && preparer_) {
    op->ready = preparer_(*op->scene, deadline);
    lastSliceEnd_ = SteadyClock::now();
    if (!op->ready) {
      // Its length is not known ahead: each slice covers half of what is left
      // before the switch, so a progress bar keeps moving.
      op->report(op->progress() + (kPrepared - op->progress()) * 0.5f);
      return;
    }
  }
  op->ready = true;
  if (!activateWhenDone) return;
  slot.reset();
  std::unique_ptr<Scene> next = std::move(op->scene);
  next->setBuilding(false);
  impl_->activeName = op->name;
  activate(std::move(next));
  op->finish();
}

void SceneManager::activate(std::unique_ptr<Scene> next) {
  // Objects marked to survive move into the new scene before the old one goes.
  if (active_) {
    for (SceneObject* root : active_->rootObjects())
      if (root->keepsAcrossLoads()) next->adopt(*active_, *root);
  }
  // The new scene is active before its components' onCreate runs, so that they
  // find their own scene's objects; the old scene is gone by then.
  active_ = std::move(next);
  active_->finishCreation();
  for (auto& l : listeners_) l(*active_);
}

// Unlike activate(), this moves no surviving objects, calls no finishCreation() and notifies no
// listeners. Null leaves no active scene and an empty name.
void SceneManager::setActive(std::unique_ptr<Scene> scene) {
  cancelBackground("replaced by another scene");
  impl_->activeName = scene ? scene->name() : "";
  active_ = std::move(scene);
}

std::unique_ptr<Scene> SceneManager::takeActive() {
  impl_->activeName.clear();
  return std::move(active_);
}

void SceneManager::update() {
  if (impl_->spent && !impl_->background) impl_->release(std::move(impl_->spent));
  if (!impl_->pending.empty()) {
    std::string name;
    name.swap(impl_->pending);
    loadNow(name);
  }
  if (impl_->background)
    advanceBackground();
  else if (impl_->prepared)
    advanceLoad(impl_->prepared, false);  // built ahead while nothing else loads
}

}  // namespace engine
