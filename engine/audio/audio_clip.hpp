#pragma once
// Sounds as mono float PCM, and the library of clips known by name: whoever
// defines a clip gives a function that makes it at a sample rate; the library
// makes each one when it is first asked for, at the rate the output runs at.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr const char* kAssetKind = "audioClip";
  std::string name;
  int sampleRate = 48000;
  std::vector<float> samples;  // mono, -1..1
  int frames() const { return static_cast<int>(samples.size()); }
  float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.f; }
};

class ClipLibrary {
 public:
  using Maker = std::function<std::shared_ptr<AudioClip>(int sampleRate)>;

  // Defines (or redefines) a clip; a clip already made under the name is dropped.
  void define(const std::string& name, Maker make);
  bool defined(const std::string& name) const;
  std::vector<std::string> names() const;
  // The clip made at the library's rate, carrying its name; null for a name
  // nobody defined or a maker that gave nothing.
  std::shared_ptr<AudioClip> clip(const std::string& name);
  // Clips made from now on are made at this rate; those made before are dropped.
  void setSampleRate(int rate);
  int sampleRate() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Maker> makers_;
  std::map<std::string, std::shared_ptr<AudioClip>> made_;
  int rate_ = 48000;
};

// The one library of the process.
ClipLibrary& clipLibrary();

}  // namespace engine
