#pragma once
// The game's loading screen: loads the scene stored under "TO_LOAD" in the
// background and shows the progress as a percentage and a growing bar.
#include <memory>
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"

namespace engine {
class LoadOperation;
class SceneObject;
class WorldText;
}  // namespace engine

class LoadingScene : public engine::Component {
 public:
  engine::Ref<engine::WorldText> completion;
  engine::Ref<engine::WorldText> completionCena;
  engine::Ref<engine::SceneObject> completionBar;
  float maxXScale = 32.f;
  float percent = 0.f;
  std::shared_ptr<engine::LoadOperation> asyncOperation;

  static std::string SceneToLoad;
  static std::string debugger;
  static float lastPercent;

  void onStart() override;
  void Garbage();

  // The scene name the loading screen goes for, from the stored value.
  static std::string sceneFromStore();
  // " 99 %" for 0.999: the integer part, never rounded up.
  static std::string percentText(float percent);
  // One frame of the display; `progress` is what the load reports.
  void show(float progress);

 private:
  engine::Routine load();
};
