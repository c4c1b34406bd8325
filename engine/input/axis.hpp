#pragma once
// Pure pieces of the named axes: keyboard smoothing and stick dead zones.

namespace engine {

// A keyboard axis glides towards its target so that a short tap is not full lock.
struct KeyAxis {
  float riseRate = 3.f;  // units per second towards a held direction
  float fallRate = 3.f;  // units per second back to rest
  float value = 0.f;
  // `negative` and `positive` are the two keys' held states; dt in real seconds.
  void step(bool negative, bool positive, float dt);
};

// Values inside ±deadZone read 0; the rest is rescaled so the output still
// reaches ±1 and starts from 0 at the edge of the zone.
float applyDeadZone(float v, float deadZone);

// Gamepad contribution to the two named axes from raw readings in [-1, 1]
// (stick y positive down, triggers 0..1).
struct PadAxes {
  float horizontal = 0.f;
  float vertical = 0.f;
};
PadAxes padAxes(float stickX, float stickY, float leftTrigger, float rightTrigger, float deadZone);

}  // namespace engine
