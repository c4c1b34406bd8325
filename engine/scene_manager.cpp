#include "engine/scene_manager.hpp"

#include <map>

#include "engine/log.hpp"
#include "engine/scene.hpp"

namespace engine {

struct SceneManager::Impl {
  struct Source {
    Builder builder;
    std::string file;
  };
  std::map<std::string, Source> sources;
  std::vector<std::string> order;
  std::string pending;
  std::string activeName;
};

SceneManager::SceneManager() : impl_(std::make_unique<Impl>()) {}
SceneManager::~SceneManager() { clear(); }

void SceneManager::clear() {
  active_.reset();
  impl_->pending.clear();
  impl_->activeName.clear();
}

void SceneManager::addScene(const std::string& name, Builder builder) {
  if (!impl_->sources.count(name)) impl_->order.push_back(name);
  impl_->sources[name] = {std::move(builder), {}};
}

void SceneManager::addSceneFile(const std::string& name, const std::string& path) {
  if (!impl_->sources.count(name)) impl_->order.push_back(name);
  impl_->sources[name] = {{}, path};
}

bool SceneManager::has(const std::string& name) const { return impl_->sources.count(name) > 0; }
std::vector<std::string> SceneManager::names() const { return impl_->order; }
const std::string& SceneManager::activeName() const { return impl_->activeName; }

bool SceneManager::load(const std::string& name) {
  if (!has(name)) {
    logError("scene '", name, "' is not in the build's list of scenes");
    return false;
  }
  impl_->pending = name;
  return true;
}

bool SceneManager::loadNow(const std::string& name, std::string* error) {
  auto it = impl_->sources.find(name);
  if (it == impl_->sources.end()) {
    const std::string msg = "scene '" + name + "' is not in the build's list of scenes";
    if (error) *error = msg;
    logError(msg);
    return false;
  }
  auto scene = std::make_unique<Scene>(name);
  scene->setBuilding(true);
  try {
    if (it->second.builder) it->second.builder(*scene);
  } catch (const std::exception& e) {
    const std::string msg = "scene '" + name + "' failed to build: " + e.what();
    if (error) *error = msg;
    logError(msg);
    return false;
  }
  scene->setBuilding(false);
  impl_->activeName = name;
  activate(std::move(scene));
  return true;
}

std::shared_ptr<LoadOperation> SceneManager::loadInBackground(const std::string&) { return nullptr; }

void SceneManager::activate(std::unique_ptr<Scene> next) {
  // Objects marked to survive move into the new scene before the old one goes.
  if (active_) {
    for (SceneObject* root : active_->rootObjects())
      if (root->keepsAcrossLoads()) next->adopt(*active_, *root);
  }
  active_ = std::move(next);
  active_->finishCreation();
  for (auto& l : listeners_) l(*active_);
}

void SceneManager::setActive(std::unique_ptr<Scene> scene) {
  impl_->activeName = scene ? scene->name() : "";
  active_ = std::move(scene);
}

std::unique_ptr<Scene> SceneManager::takeActive() { return std::move(active_); }

void SceneManager::update() {
  if (!impl_->pending.empty()) {
    std::string name;
    name.swap(impl_->pending);
    loadNow(name);
  }
}

}  // namespace engine
