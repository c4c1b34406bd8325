/*
 * Translates keys between the Key enum, their written names and SDL scancodes. The enum value
 * doubles as the index into the name table, so names are looked up directly one way and by a
 * linear search the other way.
 */
#include "engine/input/keys.hpp"

#include <SDL.h>

#include <array>

namespace engine {

namespace {
// Must stay in the exact order of enum Key. A missing entry would leave a null pointer at the end,
// which keyFromName would then compare with a string.
constexpr std::array<const char*, kKeyCount> kNames = {
    "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",
    "O",  "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "0",  "1",
    "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "F11", "F12", "Up", "Down", "Left", "Right", "LeftShift",
    "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "Space", "Return",
    "Escape", "Tab", "Backspace"};
}  // namespace

const char* keyName(Key k) {
  const int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? kNames[i] : "";
}

// The match is exact and case-sensitive. Digits are written "0" to "9", not "Num0".
std::optional<Key> keyFromName(const std::string& name) {
  for (int i = 0; i < kKeyCount; ++i)
    if (name == kNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

std::optional<Key> keyFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(sc - SDL_SCANCODE_A);
  // SDL places 0 after 9, while Key starts its digits with Num0, so 0 is handled in the switch.
  // SDL_SCANCODE_3 is two past SDL_SCANCODE_1 and gives Num1 + 2 = Num3.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    default: return std::nullopt;
  }
}

}  // namespace engine
