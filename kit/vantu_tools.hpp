#pragma once
// The service kit's hub. Pausing and muting need no hub object: they act on the
// engine's game clock and its one global audio pause through static state only.

class VantuTools {
 public:
  // Game time scale to restore when the game is unpaused.
  static float oldTimeScale;

  // Pauses (true) or resumes (false) game time and all audio.
  static void PauseGame(bool pause);
  // Pauses (true) or resumes (false) all audio; game time is untouched.
  static void MuteAudio(bool mute);
};
