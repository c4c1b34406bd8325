#pragma once
// Keyboard keys the game reads, independent of the platform's key codes.
#include <optional>
#include <string>

namespace engine {

enum class Key : int {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Space, Return, Escape, Tab, Backspace,
  Count
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "LeftShift", "D", "F11", "Return", ... as scene files and settings write them.
const char* keyName(Key k);
std::optional<Key> keyFromName(const std::string& name);
// From an SDL scancode; the device back key reads as Escape.
std::optional<Key> keyFromScancode(int scancode);

}  // namespace engine
