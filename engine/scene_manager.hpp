#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class BackgroundLoad;

// How much of each frame a background load may take on the main thread.
enum class LoadPriority { low, belowNormal, normal, high };

// A background load in progress; poll it once per frame.
class LoadOperation {
 public:
  virtual ~LoadOperation() = default;
  virtual float progress() const = 0;  // 0..1, never goes backwards
  // True once finished, whether the scene became active or the load failed.
  virtual bool done() const = 0;
  virtual bool failed() const = 0;
  virtual const std::string& error() const = 0;
};

// The build's list of scenes by name, the active scene, and switching between them.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  SceneManager();
  ~SceneManager();

  // A scene built in code, or one read from a scene file in the data folder.
  void addScene(const std::string& name, Builder builder);
  void addSceneFile(const std::string& name, const std::string& path);
  bool has(const std::string& name) const;
  std::vector<std::string> names() const;

  // Switch at the start of the next frame. An unknown name is refused with an
  // error in the log and false.
  bool load(const std::string& name);
  // Builds immediately (start-up, tests). False with `error` set on failure.
  bool loadNow(const std::string& name, std::string* error = nullptr);
  // Parses on a worker thread and builds in time-budgeted slices per frame;
  // the new scene replaces the old one when complete. Null for an unknown name.
  // The latest request wins: a later load or background load cancels this one.
  std::shared_ptr<LoadOperation> loadInBackground(const std::string& name);
  // Starts parsing a scene file on a worker now and building it in slices while
  // no other background load runs, for a later loadInBackground of the same
  // name to finish and switch to (scenes built in code are left alone).
  void prepare(const std::string& name);
  // Main-thread time a background load may take per frame (seconds).
  void setBackgroundBudget(double seconds) { budget_ = seconds; }
  // Low keeps a progress display at 30 frames per second or more: each slice
  // takes what is left of a 30 fps frame; the others are fixed slices, high
  // being a whole 30 fps frame.
  void setBackgroundPriority(LoadPriority p);
  double backgroundBudget() const { return budget_; }
  // Runs in the slices between a background build's end and the switch, until
  // it returns true (the engine's systems get ready for the new scene).
  using Preparer = std::function<bool(Scene&, std::chrono::steady_clock::time_point deadline)>;
  void setPreparer(Preparer p) { preparer_ = std::move(p); }
  bool loadingInBackground() const;

  Scene* active() const { return active_.get(); }
  const std::string& activeName() const;
  // Replaces the active scene (tests, tools).
  void setActive(std::unique_ptr<Scene> scene);
  std::unique_ptr<Scene> takeActive();

  // Frame step 2: a pending switch takes effect; background work advances.
  void update();
  void addLoadedListener(std::function<void(Scene&)> fn) { listeners_.push_back(std::move(fn)); }
  void clearLoadedListeners() { listeners_.clear(); }
  void clear();
  // Forgets the scenes the build listed (after clear()).
  void forgetScenes();

  struct Impl;

 private:
  void activate(std::unique_ptr<Scene> next);
  void advanceBackground();
  void advanceLoad(std::shared_ptr<BackgroundLoad>& slot, bool activateWhenDone);
  void cancelBackground(const std::string& why);
  std::shared_ptr<BackgroundLoad> startParse(const std::string& name, const Builder& code, const std::string& file);
  double sliceBudget();
  double budget_ = 0.008;
  bool keepFrameRate_ = false;
  std::chrono::steady_clock::time_point lastSliceEnd_{};
  Preparer preparer_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Scene> active_;
  std::vector<std::function<void(Scene&)>> listeners_;
};

}  // namespace engine
