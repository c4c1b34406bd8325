#pragma once
// The full-screen overlay that fades in to full opacity, optionally tells a
// scene object so by name, and fades out again. One object for the whole run.
#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class Camera;
class ScreenPicture;
class SceneObject;
}  // namespace engine

class ScreenFade : public engine::Component {
 public:
  enum class Status { idle = 0, fade_in = 1, fade_max = 2, fade_out = 3 };

  engine::Ref<engine::ScreenPicture> currentGUITexture;
  engine::Ref<engine::Camera> currentCamera;
  engine::Ref<engine::SceneObject> eventTarget;
  std::string eventTargetFunction;
  float alphaVariation = 0.f;
  float speed = 3.f;
  float variation = 0.f;
  engine::Color color{1.f};
  Status status = Status::idle;

  static engine::Ref<ScreenFade> instance;

  void onCreate() override;
  void onStart() override { SetSize(); }
  void onGui() override { step(); }

  static void Fade(engine::SceneObject* eventTarget, const std::string& eventTargetFunction,
                   float alphaVariation = 0.05f);
  static void FadeOut(engine::SceneObject* eventTarget, const std::string& eventTargetFunction,
                      float alphaVariation = 0.05f);
  static void FullDark();
  static void SetDepth(int depth);
  void SetSize();

  // One fade step, as every GUI pass runs it.
  void step();

 private:
  void apply();
};
