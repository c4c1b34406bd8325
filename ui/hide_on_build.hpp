#pragma once
#include "engine/component.hpp"

// Development aids: its object stays in development builds and is switched off
// in release builds.
class HideOnBuild : public engine::Component {
 public:
  void onCreate() override;

  static bool developmentBuild();
};
