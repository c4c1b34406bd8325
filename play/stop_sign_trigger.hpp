#pragma once
// The volume around a stop sign: the bus driving out of it shows the yellow
// notice for a few seconds.
#include "engine/component.hpp"

class StopSignTrigger : public engine::Component {
 public:
  static constexpr float kNoticeSeconds = 3.f;
  void onTriggerLeave(engine::Collider& other) override;
  void HideYellowInfoPanel();
};
