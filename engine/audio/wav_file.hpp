#pragma once
// WAV files: 16-bit PCM written as sound arrives, read back whole; and clips
// stored exactly, as 32-bit float.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { close(); }

  // False (with `error` set) when the file cannot be created.
  bool open(const std::string& path, int sampleRate, int channels, std::string& error);
  // Interleaved frames, -1..1 (clipped).
  void write(const float* samples, int frames);
  // Fills in the sizes; also done by the destructor.
  bool close();
  int64_t framesWritten() const { return frames_; }

 private:
  std::FILE* f_ = nullptr;
  int channels_ = 2;
  int64_t frames_ = 0;
  std::vector<int16_t> buf_;
};

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};
// Reads a 16-bit PCM or 32-bit float file; false with `error` set on anything else.
bool readWav(const std::string& path, WavData& out, std::string& error);
// Writes mono samples as they are, in 32-bit float.
bool writeFloatWav(const std::string& path, int sampleRate, const std::vector<float>& samples, std::string& error);

}  // namespace engine
