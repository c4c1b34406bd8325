#pragma once
// The kit's loading screen "LoadingScene": its own automatic quality rule, the
// version label, then the next scene loaded in the background under a bar.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The kit's rule: processors and memory left beside graphics score up, small screens down.
int kitQualityLevel(int processors, int systemMemoryMB, int graphicsMemoryMB, int width, int height);
// "46%" for 0.456: the nearest whole percent.
std::string kitPercentText(float percent);

class VantuLoadingScene : public engine::Component {
 public:
  static std::string nextSceneName;
  static bool showFeaturedGame;
  // The build's scene list in build order; index 2 is what an unnamed load opens.
  static const char* const kBuildScenes[];
  static constexpr int kBuildSceneCount = 4;

  engine::Ref<engine::Text> percentage;
  engine::Ref<engine::Image> imageBar;
  engine::Ref<engine::Image> featuredGame;
  engine::Ref<engine::Text> versionText;
  bool loadingStarted = false;
  int overallQuality = 0;

  void onCreate() override;
  void onStart() override;
  void CheckAutoQuality();
  void SelectAutomaticQuality();
  engine::Routine StartLoad(std::string sceneName);

  // The version label for a quality level: "V1.3.4 (13426) Q3".
  static std::string versionLabel(int qualityLevel);
  void show(float percent);
};
