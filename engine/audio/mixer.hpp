#pragma once
// Mixes playing voices into a stereo float buffer. No device here: the audio
// system feeds a device from it, tests call mix() directly. Thread-safe, since
// a device pulls from its own thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class Mixer {
 public:
  using VoiceId = uint32_t;  // 0 is never a voice
  explicit Mixer(int sampleRate = 44100) : rate_(sampleRate) {}

  int sampleRate() const { return rate_; }
  VoiceId play(std::shared_ptr<const AudioClip> clip, bool loop, float pitch, float volume);
  void stop(VoiceId v);
  void stopAll();
  bool isPlaying(VoiceId v) const;
  // Position in the clip's samples (fractional with pitch); -1 when not playing.
  double position(VoiceId v) const;
  void setPitch(VoiceId v, float pitch);
  void setVolume(VoiceId v, float volume);
  void setLoop(VoiceId v, bool loop);

  // One pause for everything: voices keep their place and go on from it.
  void setPaused(bool p);
  bool paused() const;
  float masterVolume = 0.8f;

  // Writes `frames` interleaved stereo frames (silence while paused); `out` may be
  // null to advance without output (no device).
  void mix(float* out, int frames);
  int voiceCount() const;

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    double pos = 0.0;
    float pitch = 1.f, volume = 1.f;
    bool loop = false;
  };
  Voice* find(VoiceId v);
  const Voice* find(VoiceId v) const;
  int rate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  bool paused_ = false;
};

}  // namespace engine
