#pragma once
// The player's control choices, kept in the settings store under our own keys,
// and their effect on the keyboard axes and the on-screen controls.
namespace engine {
class Input;
}

namespace controls {

inline constexpr const char* kSteeringSensitivityKey = "STOPLINE_STEERING_SENSITIVITY";
inline constexpr const char* kControlStyleKey = "STOPLINE_CONTROL_STYLE";  // 0 wheel, 1 left/right buttons
inline constexpr const char* kQualityKey = "STOPLINE_QUALITY";              // -1 automatic
inline constexpr const char* kHelpSeenKey = "STOPLINE_CONTROLS_HELP_SEEN";
inline constexpr const char* kStyleChosenKey = "STOPLINE_CONTROL_STYLE_CHOSEN";

inline constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 1.5f;

enum class ControlStyle { wheel = 0, buttons = 1 };

float steeringSensitivity();  // stored value, clamped; 1 when absent
ControlStyle controlStyle();

// Keyboard steering: a held arrow reaches full lock in about half a second
// (faster with a higher sensitivity) and lets go twice as fast, so a tap is a
// small correction and a release straightens up at once.
struct KeyRates {
  float steerRise, steerFall, pedalRise, pedalFall;
};
KeyRates keyRatesFor(float sensitivity);
// Applies the stored sensitivity to the input's keyboard axes.
void applyKeyboardRates(engine::Input& input);

}  // namespace controls
