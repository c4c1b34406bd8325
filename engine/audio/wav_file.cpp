/*
 * Writes and reads WAV files, storing header fields byte by byte in little-endian order so that
 * headers come out alike on any machine. WavWriter works as a stream: open() writes a 44-byte
 * header with its sizes left at zero, write() appends samples, and close() goes back to fill the
 * sizes in. writeFloatWav() builds the whole file in memory first, while readWav() loads a file
 * and walks its chunks until it has sound data.
 */
#include "engine/audio/wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Lowest byte first: 48000, which is 0xBB80, becomes 80 BB 00 00.
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool WavWriter::open(const std::string& path, int sampleRate, int channels, std::string& error) {
  // Finishes a file still open from before, so that its sizes get filled in and the handle is
  // released.
  close();
  if (sampleRate <= 0 || channels <= 0) {
    error = "a WAV file needs a sample rate and channels";
    return false;
  }
  f_ = std::fopen(path.c_str(), "wb");
  if (!f_) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  channels_ = channels;
  frames_ = 0;
  unsigned char h[44] = {};
  std::memcpy(h, "RIFF", 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, uint16_t(channels));
  put32(h + 24, uint32_t(sampleRate));
  // Bytes per second, then bytes per frame below: 48000 Hz stereo gives 192000 and 4.
  put32(h + 28, uint32_t(sampleRate * channels * 2));
  put16(h + 32, uint16_t(channels * 2));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  std::fwrite(h, 1, sizeof h, f_);
  return true;
}

void WavWriter::write(const float* samples, int frames) {
  if (!f_ || frames <= 0) return;
  buf_.resize(size_t(frames) * size_t(channels_));
  // Clamping comes first so that the scaled value fits 16 bits; -1 becomes -32767 and 1 becomes
  // 32767.
  for (size_t i = 0; i < buf_.size(); ++i)
    buf_[i] = int16_t(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  std::fwrite(buf_.data(), sizeof(int16_t), buf_.size(), f_);
  frames_ += frames;
}

bool WavWriter::close() {
  // Nothing open counts as success, so the destructor may run after an explicit close().
  if (!f_) return true;
  const uint64_t data = uint64_t(frames_) * uint64_t(channels_) * 2;
  unsigned char n[4];
  bool ok = true;
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 more than the data. One
  // second of 48000 Hz stereo has 192000 data bytes and gives 192036. The fields hold 32 bits, so
  // larger sizes are capped.
  put32(n, uint32_t(std::min<uint64_t>(data + 36, 0xffffffffu)));
  ok &= std::fseek(f_, 4, SEEK_SET) == 0 && std::fwrite(n, 1, 4, f_) == 4;
  put32(n, uint32_t(std::min<uint64_t>(data, 0xffffffffu)));
  ok &= std::fseek(f_, 40, SEEK_SET) == 0 && std::fwrite(n, 1, 4, f_) == 4;
  ok &= std::fclose(f_) == 0;
  f_ = nullptr;
  return ok;
}

bool writeFloatWav(const std::string& path, int sampleRate, const std::vector<float>& samples, std::string& error) {
  if (sampleRate <= 0) {
    error = "a WAV file needs a sample rate";
    return false;
  }
  const uint32_t data = uint32_t(samples.size() * 4);
  std::vector<unsigned char> bytes(44 + size_t(data));
  unsigned char* h = bytes.data();
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, data + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 3);  // IEEE float
  put16(h + 22, 1);
  put32(h + 24, uint32_t(sampleRate));
  put32(h + 28, uint32_t(sampleRate * 4));
  put16(h + 32, 4);
  put16(h + 34, 32);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
  for (size_t i = 0; i < samples.size(); ++i) {
    uint32_t word;
    // Copies the bit pattern without converting the value, so samples outside -1..1 survive
    // unchanged.
    std::memcpy(&word, &samples[i], 4);
    put32(h + 44 + 4 * i, word);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  if (f) ok &= std::fclose(f) == 0;
  if (!ok) error = "cannot write " + path;
  return ok;
}

bool readWav(const std::string& path, WavData& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(f);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
    error = path + " is not a WAV file";
    return false;
  }
  bool haveFormat = false, floats = false;
  // Each chunk is a 4-byte tag, a 4-byte size and a body. Unknown chunks are stepped over.
  for (size_t p = 12; p + 8 <= bytes.size();) {
    const uint32_t size = get32(&bytes[p + 4]);
    // A size larger than what is left is cut to the end of the file, so a truncated recording
    // still gives the samples it has.
    const size_t body = p + 8, end = std::min(bytes.size(), body + size_t(size));
    if (!std::memcmp(&bytes[p], "fmt ", 4) && end - body >= 16) {
      const uint16_t kind = get16(&bytes[body]), bits = get16(&bytes[body + 14]);
      // Kind 1 is integer PCM and 3 is IEEE float, each taken at one width only.
      if (!(kind == 1 && bits == 16) && !(kind == 3 && bits == 32)) {
        error = path + ": only 16-bit PCM and 32-bit float are read";
        return false;
      }
      floats = kind == 3;
      out.channels = get16(&bytes[body + 2]);
      out.sampleRate = int(get32(&bytes[body + 4]));
      // Sound data is accepted only after a usable format, since its bytes cannot be interpreted
      // without one.
      haveFormat = out.channels > 0 && out.sampleRate > 0;
    } else if (!std::memcmp(&bytes[p], "data", 4) && haveFormat) {
      out.samples.clear();
      if (floats) {
        out.samples.resize((end - body) / 4);
        for (size_t i = 0; i < out.samples.size(); ++i) {
          const uint32_t word = get32(&bytes[body + 4 * i]);
          std::memcpy(&out.samples[i], &word, 4);
        }
        return true;
      }
      // Uses the writer's scale, so 32767 reads back as 1; -32768 lands just below -1. An odd last
      // byte is ignored.
      for (size_t i = body; i + 1 < end; i += 2) out.samples.push_back(float(int16_t(get16(&bytes[i]))) / 32767.f);
      return true;
    }
    // Chunk bodies are padded to an even length: one of 5 bytes is followed by the next chunk 6
    // bytes on.
    p = body + size_t(size) + (size & 1u);
  }
  error = path + ": no sound data";
  return false;
}

}  // namespace engine
