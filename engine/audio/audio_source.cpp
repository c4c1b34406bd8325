/*
 * Drives one mixer voice from a component. play() starts the voice and keeps its id, the setters
 * store a value and pass it to the live voice, and the late frame moves it. Since an id is held
 * and not a pointer, a voice that ended by itself is simply no longer found.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace engine {

namespace {
Mixer* engineMixer() {
  AudioSystem* a = Engine::get().system<AudioSystem>();
  return a ? &a->mixer() : nullptr;
}
}  // namespace

VoicePlacement AudioSource::placement() const {
  VoicePlacement p;
  p.position = transform().position();
  p.minDistance = minDistance;
  p.maxDistance = maxDistance;
  return p;
}

void AudioSource::play() {
  Mixer* m = engineMixer();
  if (!m) return;
  // The old voice must go first: once its id is overwritten, a looping one could not be stopped
  // from here.
  if (voice_) m->stop(voice_);
  voice_ = m->play(clip, loop, pitch, volume, group);
  // The id is 0 when the mixer refused the clip, and then there is nothing to place.
  if (voice_ && placed) m->place(voice_, placement());
}

void AudioSource::stop() {
  if (!voice_) return;
  if (Mixer* m = engineMixer()) m->stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  Mixer* m = voice_ ? engineMixer() : nullptr;
  return m && m->isPlaying(voice_);
}

void AudioSource::setPitch(float p) {
  pitch = p;
  if (Mixer* m = voice_ ? engineMixer() : nullptr) m->setPitch(voice_, p);
}
void AudioSource::setVolume(float v) {
  volume = v;
  if (Mixer* m = voice_ ? engineMixer() : nullptr) m->setVolume(voice_, v);
}
void AudioSource::setLoop(bool l) {
  loop = l;
  if (Mixer* m = voice_ ? engineMixer() : nullptr) m->setLoop(voice_, l);
}

void AudioSource::onStart() {
  if (playOnStart) play();
}

void AudioSource::onLateFrame() {
  // Moving sources follow their object once a frame.
  if (!placed || !voice_) return;
  if (Mixer* m = engineMixer()) m->place(voice_, placement());
}

}  // namespace engine
