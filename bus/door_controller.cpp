/*
 * Turns each leaf by openingSpeed degrees per tick until one leaf reaches its limit, which ends
 * the movement for all of them. A request stops both timers before starting its own, so a reversal
 * continues from the current angles. Progress is not stored here: each tick reads the yaw back
 * from the leaf.
 */
#include "bus/door_controller.hpp"

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/registry.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"

namespace {
bool nameHas(const engine::Transform& t, const char* s) {
  return t.object().name().find(s) != std::string::npos;
}
}  // namespace

float DoorController::leafYaw(const engine::Transform& leaf) {
  // The rotation round trip leaves a few millionths of a degree of noise; the
  // limit tests compare against whole degrees, so the noise must not decide them.
  float y = std::round(leaf.localEulerAngles().y * 1000.f) / 1000.f;
  // Rounding can lift 359.9999 to 360, which has to read as 0.
  return y >= 360.f ? y - 360.f : y;
}

void DoorController::setLeafYaw(engine::Transform& leaf, float yaw) {
  engine::Vec3 e = leaf.localEulerAngles();
  e.y = yaw;
  leaf.setLocalEulerAngles(e);
}

void DoorController::OnDoorOpenClose(bool value) {
  // The air hisses when the doors change their way, not at a repeated request.
  if (value != doorOpened)
    if (engine::AudioSource* hiss = doorSound.get()) {
      hiss->pitch = value ? 1.f : 0.88f;
      hiss->play();
    }
  doorOpened = value;
  cancelTimers("CloseDoor");
  cancelTimers("OpenDoor");
  if (value) {
    startRepeatingTimer("OpenDoor", 0.f, kTickSeconds, [this] { OpenDoor(); });
    engine::callByName(object(), "PerformCallPassengers");
  } else {
    startRepeatingTimer("CloseDoor", 0.f, kTickSeconds, [this] { CloseDoor(); });
  }
}

void DoorController::OpenDoor() {
  bool finished = false;
  for (engine::Transform* leaf : listOfDoors) {
    if (!leaf) continue;
    float yaw = leafYaw(*leaf);
    if (nameHas(*leaf, "01")) {
      yaw -= openingSpeed;
      // At 1 degree a tick, the first step from 0 gives -1, kept out by the lower bound; it reads
      // back as 359, and the leaf then falls to 274, the first value inside the window.
      if (yaw > 180.f && yaw < 275.f) finished = true;
    } else {
      yaw += openingSpeed;
      if (yaw > 85.f) finished = true;
    }
    setLeafYaw(*leaf, yaw);
  }
  if (finished) cancelTimers("OpenDoor");
}

void DoorController::CloseDoor() {
  bool finished = false;
  for (engine::Transform* leaf : listOfDoors) {
    if (!leaf) continue;
    float yaw = leafYaw(*leaf);
    if (nameHas(*leaf, "02")) {
      yaw -= openingSpeed;
      if (yaw < 0.5f) {
        yaw = 0.f;
        finished = true;
      }
    } else {
      yaw += openingSpeed;
      // Coming up from 274 the leaf reaches 360, which reads back as 0; the next step gives 1,
      // inside the window, and snaps to 0.
      if (yaw > 0.f && yaw < 5.f) {
        yaw = 0.f;
        finished = true;
      }
    }
    setLeafYaw(*leaf, yaw);
  }
  if (finished) cancelTimers("CloseDoor");
}
