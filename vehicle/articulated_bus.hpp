#pragma once
// The parent object of an articulated bus: the tractor (the child with a
// BusPhysicsController that steers), "Conection" and "Trailer", joined by hinges.
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace vehicle {

class BusPhysicsController;

class ArticulatedBus : public engine::Component {
 public:
  BusPhysicsController* tractor() const;
  BusPhysicsController* trailer() const;  // the rear section's own controller
  // Bend between tractor and trailer about the vertical, degrees, 0 when straight.
  float bendAngle() const;

  // Puts the whole set upright and at rest where the tractor stands, the sections
  // straight behind it as they were built.
  void resetPose();
  // Every section at rest in its built place under this object.
  void placeAtRest();

  void onStart() override;
  // The rear section rolls with the front one: its controller is on exactly when the
  // front's is, and it never takes throttle or steering.
  void onPhysicsStep() override;

 private:
  struct Section {
    engine::Ref<engine::SceneObject> object;
    engine::Vec3 localPosition{0.f};
    engine::Quat localRotation{1.f, 0.f, 0.f, 0.f};
  };
  void capture();
  std::vector<Section> sections_;  // tractor first
};

}  // namespace vehicle
