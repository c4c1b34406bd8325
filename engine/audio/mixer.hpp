#pragma once
// Mixes playing voices into a stereo float buffer. No device here: the audio
// system feeds a device from it, tests call mix() directly. Thread-safe, since
// a device pulls from its own thread.
//
// A voice is either flat (both channels alike) or placed in the world: placed
// voices fall off with distance from the listener and pan to the side they are
// on. At most maxVoices are heard at once; flat voices always are, placed ones
// by distance, the nearest first. Voices left out keep their place in time.
// Gains glide across one mix call, so volume and position changes do not click.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/math.hpp"

namespace engine {

struct VoicePlacement {
  Vec3 position{0.f};
  float minDistance = 5.f;    // full volume up to here
  float maxDistance = 120.f;  // silent from here on
};

class Mixer {
 public:
  using VoiceId = uint32_t;  // 0 is never a voice
  static constexpr int kGroups = 4;  // volume groups; what each means is the caller's

  explicit Mixer(int sampleRate = 48000) : rate_(sampleRate) {}

  int sampleRate() const { return rate_; }
  VoiceId play(std::shared_ptr<const AudioClip> clip, bool loop, float pitch, float volume, int group = 0);
  void stop(VoiceId v);
  void stopAll();
  bool isPlaying(VoiceId v) const;
  // Position in the clip's samples (fractional with pitch); -1 when not playing.
  double position(VoiceId v) const;
  void setPitch(VoiceId v, float pitch);
  void setVolume(VoiceId v, float volume);
  void setLoop(VoiceId v, bool loop);
  // Places the voice in the world; a voice never placed is flat.
  void place(VoiceId v, const VoicePlacement& p);

  // Where the sound is heard from: a position and the listener's right-hand direction.
  void setListener(const Vec3& position, const Vec3& right);

  // One pause for everything: voices keep their place, to the sample, and go on from it.
  void setPaused(bool p);
  bool paused() const;
  void setMasterVolume(float v);
  float masterVolume() const;
  void setGroupVolume(int group, float v);
  float groupVolume(int group) const;
  void setMaxVoices(int n);
  int maxVoices() const;

  // Writes `frames` interleaved stereo frames (silence while paused); `out` may be
  // null to advance without output (no device).
  void mix(float* out, int frames);
  int voiceCount() const;
  // Voices that made it into the last mix call.
  int audibleCount() const;

  // The left and right gain of a placed voice at `p` for a listener at `listener`
  // facing so that `right` is on its right.
  static std::array<float, 2> placedGains(const VoicePlacement& p, const Vec3& listener, const Vec3& right);

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    double pos = 0.0;
    float pitch = 1.f, volume = 1.f;
    int group = 0;
    bool loop = false;
    bool placed = false;
    VoicePlacement where;
    std::array<float, 2> gain{0.f, 0.f};  // as last mixed; new voices glide in from silence
    float distance = 0.f;
  };
  Voice* find(VoiceId v);
  const Voice* find(VoiceId v) const;
  void advance(Voice& v, int frames) const;
  void render(Voice& v, float* out, int frames, std::array<float, 2> target) const;

  int rate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Voice*> order_;  // scratch for choosing the voices heard
  VoiceId next_ = 1;
  bool paused_ = false;
  float master_ = 0.8f;
  std::array<float, kGroups> groups_{1.f, 1.f, 1.f, 1.f};
  int maxVoices_ = 24;
  int audible_ = 0;
  Vec3 listener_{0.f}, right_{1.f, 0.f, 0.f};
};

}  // namespace engine
