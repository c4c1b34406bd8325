#include "app/autopilot_keys.hpp"

#include <cmath>

#include "engine/input/scripted_input.hpp"

namespace {
constexpr engine::Key kKeys[4] = {engine::Key::Left, engine::Key::Right, engine::Key::Down, engine::Key::Up};
}

KeyboardHands::KeyboardHands(float steerRise, float steerFall, float pedalRise, float pedalFall, KeyPlayerLimits limits)
    : limits_(limits) {
  feelH_.riseRate = steerRise;
  feelH_.fallRate = steerFall;
  feelV_.riseRate = pedalRise;
  feelV_.fallRate = pedalFall;
}

std::pair<bool, bool> KeyboardHands::choose(engine::KeyAxis axis, float want, double from, bool horizontal) {
  // Where the axis will be when this decision acts: the plans still to come play out first.
  constexpr float kStep = 0.01f;
  const int neg = horizontal ? kLeft : kDown, pos = horizontal ? kRight : kUp;
  std::array<bool, 4> keys = held_;
  double t = from;
  const double actAt = from + limits_.reactionSeconds;
  size_t next = 0;
  while (t < actAt) {
    while (next < plans_.size() && plans_[next].at <= t) keys = plans_[next++].keys;
    axis.step(keys[neg], keys[pos], kStep);
    t += kStep;
  }
  // What earlier periods gave too much or too little is made up now, so that
  // pressing and letting go averages out to the wanted value.
  float& owed = horizontal ? owedH_ : owedV_;
  // Nothing wanted: hands off, and nothing owed any more.
  if (std::fabs(want) < 0.02f) {
    owed = 0.f;
    return {false, false};
  }
  std::pair<bool, bool> best{false, false};
  float bestErr = 1e9f, bestAvg = 0.f;
  for (auto option : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
    engine::KeyAxis a = axis;
    float sum = 0.f;
    int n = 0;
    for (double u = 0.0; u < limits_.decisionSeconds; u += kStep, ++n) {
      a.step(option.first, option.second, kStep);
      sum += a.value;
    }
    const float avg = sum / float(std::max(n, 1));
    const float err = std::fabs(owed + want - avg);
    if (err < bestErr - 1e-4f) {
      bestErr = err;
      best = option;
      bestAvg = avg;
    }
  }
  owed = std::clamp(owed + want - bestAvg, -0.3f, 0.3f);
  return best;
}

void KeyboardHands::apply(engine::ScriptedInput& in, const std::array<bool, 4>& keys) {
  for (int i = 0; i < 4; ++i) {
    if (keys[i] == held_[i]) continue;
    if (keys[i]) in.pressKey(kKeys[i]);
    else in.releaseKey(kKeys[i]);
    held_[i] = keys[i];
  }
}

void KeyboardHands::drive(engine::ScriptedInput& in, float horizontal, float vertical, double now) {
  in.setAxis("Horizontal", 0.f);  // nothing but keys reaches the axes
  in.setAxis("Vertical", 0.f);
  if (now - lastDecision_ >= limits_.decisionSeconds - 1e-9) {
    lastDecision_ = now;
    ++decisions_;
    const auto [left, right] = choose(feelH_, std::clamp(horizontal, -1.f, 1.f), now, true);
    const auto [down, up] = choose(feelV_, std::clamp(vertical, -1.f, 1.f), now, false);
    plans_.push_back({now + limits_.reactionSeconds, {left, right, down, up}});
  }
  while (!plans_.empty() && plans_.front().at <= now + 1e-9) {
    apply(in, plans_.front().keys);
    plans_.pop_front();
  }
  while (!taps_.empty() && taps_.front().first <= now + 1e-9) {
    in.tapKey(taps_.front().second);
    taps_.pop_front();
  }
  // The feel follows the keys as held, at the axes' own rates.
  const float dt = lastFrame_ < 0.0 ? 0.f : float(now - lastFrame_);
  lastFrame_ = now;
  feelH_.step(held_[kLeft], held_[kRight], dt);
  feelV_.step(held_[kDown], held_[kUp], dt);
}

bool KeyboardHands::tap(engine::ScriptedInput& in, engine::Key k, double now, double& last) {
  // A switch is pressed once and given time to answer before it is pressed again.
  if (now - last < limits_.repressSeconds + limits_.reactionSeconds) return false;
  last = now;
  taps_.emplace_back(now + limits_.reactionSeconds, k);
  (void)in;
  return true;
}

bool KeyboardHands::pressDoors(engine::ScriptedInput& in, double now) {
  return tap(in, engine::Key::D, now, lastDoors_);
}

bool KeyboardHands::pressHandBrake(engine::ScriptedInput& in, double now) {
  return tap(in, engine::Key::Space, now, lastHandBrake_);
}

bool KeyboardHands::pressBack(engine::ScriptedInput& in, double now) {
  return tap(in, engine::Key::Escape, now, lastBack_);
}
