#pragma once
// The audio device (SDL, stereo float) fed by the mixer, the synthesised clips,
// and the one global pause. With no device (headless, or none available) the
// mixer is advanced in real time at each frame's end, so clips still finish.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/engine.hpp"

namespace engine {

class AudioSystem : public EngineSystem {
 public:
  // openDevice false: no device at all (headless runs).
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;

  void endFrame() override;

  Mixer& mixer() { return *mixer_; }
  bool hasDevice() const { return device_ != 0; }
  // A synthesised clip by name ("engine", "horn", "door", "tick"), or null.
  std::shared_ptr<AudioClip> clip(const std::string& name) const;

  // Everything stops where it is and resumes from there.
  void setPaused(bool p) { mixer_->setPaused(p); }
  bool paused() const { return mixer_->paused(); }

 private:
  std::unique_ptr<Mixer> mixer_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  uint32_t device_ = 0;
};

// The "audioClip" asset kind (clips by name) and AudioSource.
void registerAudioComponents(Registry& r);

}  // namespace engine
