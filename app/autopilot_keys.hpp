#pragma once
// Hands for the scripted driver that play only as a keyboard player can: each
// key fully down or up, a new decision at most every 0.15 s, carried out 0.2 s
// after what it saw. The arrows drive, D works the doors, Space the hand brake,
// Escape closes a dialog.
#include <array>
#include <deque>

#include "app/autopilot.hpp"
#include "engine/input/axis.hpp"
#include "engine/input/keys.hpp"

struct KeyPlayerLimits {
  double decisionSeconds = 0.15;  // at most one new decision this often
  double reactionSeconds = 0.2;   // a decision acts this long after what it was made from
  double repressSeconds = 0.4;    // a switch is not pressed again sooner (its answer shows first)
};

class KeyboardHands : public AutopilotHands {
 public:
  // `steerRise`... are the keyboard axes' rates, which a player learns by feel.
  KeyboardHands(float steerRise, float steerFall, float pedalRise, float pedalFall, KeyPlayerLimits limits = {});

  void drive(engine::ScriptedInput& in, float horizontal, float vertical, double now) override;
  bool pressDoors(engine::ScriptedInput& in, double now) override;
  bool pressHandBrake(engine::ScriptedInput& in, double now) override;
  bool pressBack(engine::ScriptedInput& in, double now) override;
  // A player's frame: 50 per second.
  double frameSeconds() const override { return 0.02; }

  // Decisions made so far and the keys held now (left, right, down, up), for tests.
  int decisions() const { return decisions_; }
  const std::array<bool, 4>& held() const { return held_; }

 private:
  enum Slot { kLeft, kRight, kDown, kUp };
  struct Plan {
    double at;  // when the hands carry it out
    std::array<bool, 4> keys;
  };
  // The key pair (negative, positive) whose average effect on `axis` over the
  // next decision period comes closest to `want`.
  std::pair<bool, bool> choose(engine::KeyAxis axis, float want, double from, bool horizontal);
  void apply(engine::ScriptedInput& in, const std::array<bool, 4>& keys);
  bool tap(engine::ScriptedInput& in, engine::Key k, double now, double& last);

  KeyPlayerLimits limits_;
  engine::KeyAxis feelH_, feelV_;  // the player's sense of where the steering and pedals are
  std::deque<Plan> plans_;
  std::deque<std::pair<double, engine::Key>> taps_;  // switch presses still to carry out
  std::array<bool, 4> held_{};
  double lastDecision_ = -1e9, lastFrame_ = -1.0;
  double lastDoors_ = -1e9, lastHandBrake_ = -1e9, lastBack_ = -1e9;
  int decisions_ = 0;
  float owedH_ = 0.f, owedV_ = 0.f;  // wanted minus given, summed over the periods so far
};
