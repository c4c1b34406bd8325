#pragma once
// A walking figure's pose from three parameters: "Walking" swings the limbs,
// "WalkingStairs" lifts the knees for climbing, "Seat" folds the figure onto a
// seat. Limbs are the direct children named in kLimbNames, when present.
#include <map>
#include <string>

#include "engine/component.hpp"

class PassengerAnimator : public engine::Component {
 public:
  float stepsPerSecond = 1.8f;  // full strides per second while walking
  float swingDegrees = 28.f;    // leg swing each side on level ground
  float stairLiftDegrees = 22.f;  // extra knee lift while climbing

  void setBool(const std::string& name, bool v) { bools_[name] = v; }
  void setFloat(const std::string& name, float v) { floats_[name] = v; }
  bool getBool(const std::string& name) const;
  float getFloat(const std::string& name) const;

  void onFrame() override;

  static constexpr const char* kLimbNames[4] = {"LegLeft", "LegRight", "ArmLeft", "ArmRight"};

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, float> floats_;
  float phase_ = 0.f;  // stride phase, radians
};
