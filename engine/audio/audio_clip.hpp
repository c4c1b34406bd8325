#pragma once
// Sounds as mono float PCM, and the clips the game synthesises at start-up.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr const char* kAssetKind = "audioClip";
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1
  int frames() const { return static_cast<int>(samples.size()); }
  float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.f; }
};

// "engine" (a seamless one-second loop; pitch follows engine speed), "horn" (two
// tones at once, loops while held), "door" (air hiss), "tick" (indicator relay).
// Null for any other name.
std::shared_ptr<AudioClip> synthesiseClip(const std::string& name, int sampleRate = 44100);
const std::vector<std::string>& synthesisedClipNames();

}  // namespace engine
