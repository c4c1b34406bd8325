#pragma once
// The audio device (SDL, stereo float) fed by the mixer, the listener, and the
// one global pause. With no device (headless, or none available) the mixer is
// advanced in real time at each frame's end, so clips still finish; a capture
// then receives what a device would have played.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/engine.hpp"

namespace engine {

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kSampleRate = 48000;
  using Capture = std::function<void(const float* stereo, int frames)>;

  // openDevice false: no device at all (headless runs).
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;

  // The listener follows the scene's main camera.
  void render(Scene& scene) override;
  void endFrame() override;

  Mixer& mixer() { return *mixer_; }
  bool hasDevice() const { return device_ != 0; }
  // A clip of the clip library by name, or null.
  std::shared_ptr<AudioClip> clip(const std::string& name) const;

  // Without a device: each frame's sound is mixed and handed to `c` (null stops it).
  void setCapture(Capture c) { capture_ = std::move(c); }

  // Everything stops where it is and resumes from there, to the sample.
  void setPaused(bool p) { mixer_->setPaused(p); }
  bool paused() const { return mixer_->paused(); }

 private:
  std::unique_ptr<Mixer> mixer_;
  uint32_t device_ = 0;
  Capture capture_;
  std::vector<float> buffer_;
  double owed_ = 0.0;  // frames of time not yet mixed, below one
};

// The "audioClip" asset kind (clips of the library by name) and AudioSource.
void registerAudioComponents(Registry& r);

}  // namespace engine
