/*
 * Works on edges: the press starts the source and the release stops it. With no horn set, or no
 * input system, nothing happens.
 */
#include "bus/bus_horn.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"

void BusHorn::OnButtonHornDown() {
  if (engine::AudioSource* h = horn.get()) h->play();
}

void BusHorn::OnButtonHornUp() {
  if (engine::AudioSource* h = horn.get()) h->stop();
}

void BusHorn::onFrame() {
  auto* input = engine::Engine::get().system<engine::Input>();
  if (!input) return;
  if (input->pressed(engine::Key::H)) OnButtonHornDown();
  else if (input->released(engine::Key::H)) OnButtonHornUp();
}
