/*
 * Relays press and release to the horn source, if one is set.
 */
#include "bus/bus_horn.hpp"

#include "engine/audio/audio_source.hpp"

void BusHorn::OnButtonHornDown() {
  if (engine::AudioSource* h = horn.get()) h->play();
}

void BusHorn::OnButtonHornUp() {
  if (engine::AudioSource* h = horn.get()) h->stop();
}
