/*
 * Connects the mixer to an SDL device, or to the frame clock when there is none, and registers
 * clips and sources with the registry. With a device, SDL's audio thread pulls sound through
 * feed(). Without one, endFrame() turns elapsed time into whole frames and mixes them itself. In
 * both cases render() only moves the listener.
 */
#include "engine/audio/audio_system.hpp"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/log.hpp"
#include "engine/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene_object.hpp"

namespace engine {

namespace {
void feed(void* user, Uint8* stream, int bytes) {
  // A stereo float frame takes 8 bytes, so a request for 8192 bytes mixes 1024 frames.
  static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}
}  // namespace

AudioSystem::AudioSystem(bool openDevice) {
  const int rate = kSampleRate;
  // Clips made from here on match the output rate; any made at another rate are dropped.
  clipLibrary().setSampleRate(rate);
  mixer_ = std::make_unique<Mixer>(rate);
  if (!openDevice) return;
  // One line, whichever way the sound card is missing; the game then plays silently.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning("audio: no sound device (", SDL_GetError(), "); the game runs silently");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = feed;
  want.userdata = mixer_.get();
  // The final 0 allows no changes to the format, so SDL converts if the hardware differs and
  // feed() can rely on stereo float at `rate`.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    logWarning("audio: no sound device (", SDL_GetError(), "); the game runs silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens a device paused; the callback starts running from here.
  SDL_PauseAudioDevice(device_, 0);
}

AudioSystem::~AudioSystem() {
  if (device_) {
    // Closing ends the callbacks, which use the mixer. It has to happen in this body, because
    // mixer_ is destroyed right after it.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioSystem::render(Scene& scene) {
  if (Camera* cam = Camera::mainCamera(scene)) mixer_->setListener(cam->transform().position(), cam->transform().right());
}

void AudioSystem::endFrame() {
  // The device callback already moves the voices on; mixing here too would advance them twice.
  if (device_) return;
  // No device: time still passes for the voices, in whole samples.
  owed_ += double(Engine::get().clock().unscaledDeltaTime()) * mixer_->sampleRate();
  // The fraction is carried over: a frame of 1/144 s owes about 333.33 samples, so 333 are mixed
  // and 0.33 waits for the next frame.
  const int frames = int(std::floor(owed_));
  if (frames <= 0) return;
  owed_ -= frames;
  if (!capture_) {
    mixer_->mix(nullptr, frames);
    return;
  }
  buffer_.resize(size_t(frames) * 2);
  mixer_->mix(buffer_.data(), frames);
  capture_(buffer_.data(), frames);
}

std::shared_ptr<AudioClip> AudioSystem::clip(const std::string& name) const { return clipLibrary().clip(name); }

void registerAudioComponents(Registry& r) {
  AssetKind k{AudioClip::kAssetKind,
              [](const Json& ref, FieldReader& reader) -> std::shared_ptr<void> {
                std::string name;
                if (ref.is_string()) name = ref.get<std::string>();
                else if (ref.is_object() && ref.contains("name") && ref["name"].is_string())
                  name = ref["name"].get<std::string>();
                else throw FieldError("expected an audio clip name");
                // A clip the preload job already produced is used as it is, without asking the
                // library again.
                if (auto c = reader.preloaded()) return c;
                if (auto c = clipLibrary().clip(name)) return c;
                throw FieldError("no audio clip named \"" + name + "\"");
              },
              [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
                auto* c = static_cast<const AudioClip*>(a.get());
                // An unnamed clip could not be looked up again, so it is written as null.
                return c && !c->name.empty() ? Json{{"name", c->name}} : Json(nullptr);
              }};
  // A clip is read from its file by a worker, and the library keeps it for `read`.
  k.preload = [](const Json& entry) -> AssetKind::PreloadJob {
    // An empty job leaves the entry to the reader above, which also takes a plain string and
    // throws on a malformed reference.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) return {};
    return [name = entry["name"].get<std::string>()]() -> std::shared_ptr<void> { return clipLibrary().clip(name); };
  };
  r.addAssetKind(std::move(k));
  r.type<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("pitch", &AudioSource::pitch)
      .field("volume", &AudioSource::volume)
      .field("playOnStart", &AudioSource::playOnStart)
      .field("group", &AudioSource::group)
      .field("placed", &AudioSource::placed)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
}

}  // namespace engine
