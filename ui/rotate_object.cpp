#include "ui/rotate_object.hpp"

#include "engine/engine.hpp"
#include "engine/transform.hpp"

void RotateObject::onPhysicsStep() {
  engine::Transform& t = transform();
  // Someone else turned the object: carry on from where it is now.
  if (t.localRotation() != written_) angles_ = t.localEulerAngles();
  angles_ += rotationAxes * engine::Engine::get().clock().fixedStep() * speed;
  for (int i = 0; i < 3; ++i) angles_[i] = engine::normaliseDegrees(angles_[i]);
  t.setLocalEulerAngles(angles_);
  written_ = t.localRotation();
}
