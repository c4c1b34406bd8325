#pragma once
#include <string>

#include "engine/component.hpp"

// Puts its object, and optionally the direct children, on a named layer at start.
class SetLayer : public engine::Component {
 public:
  std::string layerName;
  bool changeChildren = false;  // direct children only, not grandchildren

  void onStart() override;
};
