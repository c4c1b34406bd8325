#pragma once
// The service kit's hub: one object for the whole run that fixes the frame-rate
// and sleep policy once, collects garbage after every scene load, measures real
// frame time and hands out the kit's services. Pausing, muting and switching
// scenes need no hub object: they act through static state only.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

class VantuSocial;
class VantuLocalNotification;
class VantuRecGamePlay;
enum class VantuPlatformTarget : int;

class VantuTools : public engine::Component {
 public:
  static engine::Ref<VantuTools> _Instance;
  // Game time scale to restore when the game is unpaused.
  static float oldTimeScale;
  static float lastFrameTime;
  static float realDeltaTime;

  engine::Ref<VantuSocial> _Social;
  engine::Ref<VantuLocalNotification> _LocalNotification;
  engine::Ref<VantuRecGamePlay> _RecordGameplay;

  // The hub: found in the loaded scene or made from the template "VantuTools".
  static VantuTools* Instance();
  static VantuSocial* Social();
  static VantuLocalNotification* LocalNotification();
  static VantuRecGamePlay* RecordGameplay();

  // Pauses (true) or resumes (false) game time and all audio.
  static void PauseGame(bool pause);
  // Pauses (true) or resumes (false) all audio; game time is untouched.
  static void MuteAudio(bool mute);
  // Switches to `newScene` through the kit loading scene "LoadingScene".
  static void LoadScene(const std::string& newScene);
  static bool isMobilePlatform();
  static bool isMobilePlatform(VantuPlatformTarget target);

  void onCreate() override;
  void onFrame() override;
  void OnNewSceneLoaded();

  // Garbage collections run so far (one per scene load).
  static int collections;
};

// On a close button: the back key (Escape) clicks it, every frame it is held.
class VantuButtonCloseInvoke : public engine::Component {
 public:
  void onFrame() override;
};
