#pragma once
#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/component.hpp"

namespace engine {

// Plays a clip through the engine's audio system. Without one (tests that add
// none) play() does nothing and isPlaying() is false. A placed source is heard
// from its object's position relative to the listener (the main camera).
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float pitch = 1.f;
  float volume = 1.f;
  bool playOnStart = false;
  int group = 0;  // the mixer's volume group
  bool placed = false;
  float minDistance = 5.f;
  float maxDistance = 120.f;

  void play();  // from the start, replacing what this source was playing
  void stop();
  bool isPlaying() const;
  void setPitch(float p);
  void setVolume(float v);
  void setLoop(bool l);
  // Where the mixer hears this source from.
  VoicePlacement placement() const;

  void onStart() override;
  void onLateFrame() override;
  void onDisable() override { stop(); }
  void onDestroy() override { stop(); }

 private:
  Mixer::VoiceId voice_ = 0;
};

}  // namespace engine
