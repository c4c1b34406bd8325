#pragma once
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class AudioSource;
}

// The horn button: sounds while held. The H key is the same button.
class BusHorn : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> horn;

  void OnButtonHornDown();
  void OnButtonHornUp();

  void onFrame() override;
};
