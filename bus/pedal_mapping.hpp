#pragma once
// How the steering and pedal axes become the bus's four inputs.

struct DriverCommand {
  float steer = 0.f;     // −0.5 … 0.5: the axis is halved
  float throttle = 0.f;  // −1 … 1, negative drives backwards
  float brake = 0.f;     // 0 … 1
  float handBrake = 0.f; // 0 or 1
  bool warnHandBrake = false;  // the hand brake is on while a pedal is pressed
};

struct DriverState {
  float steerAxis = 0.f;     // raw "Horizontal" (or the configured axis)
  float verticalAxis = 0.f;  // raw "Vertical"
  float speed = 0.f;         // signed forward speed, m/s
  bool handBrakeOn = false;  // the HUD hand-brake toggle
  bool continuous = true;    // one pedal drives forward and reverse
  bool controlHeld = false;  // Left or Right Control (reverse in the other mode)
};

DriverCommand mapDriverInput(const DriverState& s);
