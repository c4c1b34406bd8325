/*
 * Connects the mixer to an SDL output device and exposes clips and sources to the registry. The
 * constructor builds the mixer, opens a device on it if asked, then synthesises the named clips.
 * From then on SDL's callback pulls sound through feed(), or, with no device, endFrame() advances
 * the voices instead.
 */
#include "engine/audio/audio_system.hpp"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/log.hpp"
#include "engine/registry.hpp"

namespace engine {

namespace {
void feed(void* user, Uint8* stream, int bytes) {
  // A stereo float frame is 8 bytes, so an 8192-byte request is 1024 frames.
  static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}
}  // namespace

AudioSystem::AudioSystem(bool openDevice) {
  int rate = 44100;
  SDL_AudioSpec have{};
  if (openDevice) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      logWarning("audio: no audio (", SDL_GetError(), ")");
      openDevice = false;
    }
  }
  mixer_ = std::make_unique<Mixer>(rate);
  if (openDevice) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = feed;
    want.userdata = mixer_.get();
    // Zero allowed changes makes SDL convert for the hardware, so feed() gets exactly the format
    // asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      logWarning("audio: no output device (", SDL_GetError(), "); sounds play silently");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  for (const std::string& n : synthesisedClipNames()) clips_[n] = synthesiseClip(n, rate);
  // SDL opens devices paused; callbacks begin only here.
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

AudioSystem::~AudioSystem() {
  if (device_) {
    // Closing ends the callbacks before the mixer they point to is destroyed with the members.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioSystem::endFrame() {
  if (device_) return;
  // No device: time still passes for the voices.
  const double frames = double(Engine::get().clock().unscaledDeltaTime()) * mixer_->sampleRate();
  // At 44100 Hz a frame of 1/60 s advances 735 sample frames.
  mixer_->mix(nullptr, int(std::lround(frames)));
}

std::shared_ptr<AudioClip> AudioSystem::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

void registerAudioComponents(Registry& r) {
  r.addAssetKind({AudioClip::kAssetKind,
                  [](const Json& ref, FieldReader&) -> std::shared_ptr<void> {
                    // Accepts "horn" or {"name": "horn"}; the writer below produces the second
                    // form, or null for a nameless clip.
                    std::string name;
                    if (ref.is_string()) name = ref.get<std::string>();
                    else if (ref.is_object() && ref.contains("name") && ref["name"].is_string())
                      name = ref["name"].get<std::string>();
                    else throw FieldError("expected an audio clip name");
                    // Prefer the system's copy, so sources naming one clip share its samples.
                    if (AudioSystem* a = Engine::get().system<AudioSystem>())
                      if (auto c = a->clip(name)) return c;
                    return synthesiseClip(name);
                  },
                  [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
                    auto* c = static_cast<const AudioClip*>(a.get());
                    return c && !c->name.empty() ? Json{{"name", c->name}} : Json(nullptr);
                  }});
  r.type<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("pitch", &AudioSource::pitch)
      .field("volume", &AudioSource::volume)
      .field("playOnStart", &AudioSource::playOnStart)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
}

}  // namespace engine
