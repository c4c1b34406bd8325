/*
 * Reads the player's steering choices from the settings store and turns the sensitivity into rates
 * for the two keyboard axes. Nothing is cached, so a changed setting reaches the axes only when
 * applyKeyboardRates runs again.
 */
#include "bus/control_settings.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/settings_store.hpp"

namespace controls {

float steeringSensitivity() {
  const float v = engine::Engine::get().settings().getFloat(kSteeringSensitivityKey, 1.f);
  // v == v fails only for NaN, which clamp would let through, so NaN counts as 1.
  return std::clamp(v == v ? v : 1.f, kMinSensitivity, kMaxSensitivity);
}

ControlStyle controlStyle() {
  return engine::Engine::get().settings().getInt(kControlStyleKey, 0) == 1 ? ControlStyle::buttons
                                                                            : ControlStyle::wheel;
}

KeyRates keyRatesFor(float sensitivity) {
  const float s = std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity);
  // Only the steering rise scales: at 1.5 it is 3, full lock in a third of a second.
  return KeyRates{2.f * s, 4.f, 2.5f, 5.f};
}

void applyKeyboardRates(engine::Input& input) {
  const KeyRates r = keyRatesFor(steeringSensitivity());
  input.keyAxis(true).riseRate = r.steerRise;
  input.keyAxis(true).fallRate = r.steerFall;
  input.keyAxis(false).riseRate = r.pedalRise;
  input.keyAxis(false).fallRate = r.pedalFall;
}

}  // namespace controls
