#pragma once
#include "engine/component.hpp"

// Whether the game runs on a phone or tablet.
class DevicePlatform : public engine::Component {
 public:
  static bool IsMobile();
};
