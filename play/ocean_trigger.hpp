#pragma once
// The sea along the shore: the bus entering it fails the mission.
#include "engine/component.hpp"

class OceanTrigger : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};
