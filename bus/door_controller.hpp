#pragma once
// Swings the bus's door leaves in fixed steps on a repeating timer and starts
// the boarding each time the doors are asked to open.
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class AudioSource;
class Transform;
}

class DoorController : public engine::Component {
 public:
  // Leaves turn about their local vertical axis; a name containing "01" opens
  // towards negative yaw, any other (content uses "02") towards positive yaw.
  std::vector<engine::Transform*> listOfDoors;
  float openingSpeed = 1.f;  // degrees per tick
  bool doorOpened = false;   // last request, not the movement's end
  engine::Ref<engine::AudioSource> doorSound;  // the air let in or out

  static constexpr float kTickSeconds = 0.02f;

  void OnDoorOpenClose(bool value);
  void OpenDoor();   // one tick of "OpenDoor"
  void CloseDoor();  // one tick of "CloseDoor"

  // The leaf's yaw as the engine reports it, in [0, 360).
  static float leafYaw(const engine::Transform& leaf);
  static void setLeafYaw(engine::Transform& leaf, float yaw);
};
