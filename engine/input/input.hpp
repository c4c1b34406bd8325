#pragma once
// Keys, named axes, pointers and touches for one frame. Fed by SDL events when a
// window exists, and by the on-screen controls and scripted input in any run.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/input/axis.hpp"
#include "engine/input/keys.hpp"
#include "engine/math.hpp"

union SDL_Event;

namespace engine {

// Pointer ids: the mouse is kMousePointer, touches use their finger index.
inline constexpr int kMousePointer = -1;

struct PointerEvent {
  enum class Kind { down, move, up };
  Kind kind = Kind::down;
  int id = kMousePointer;
  Vec2 position{0.f};  // framebuffer pixels, top-left origin
};

struct Touch {
  int id = 0;
  Vec2 position{0.f};
  bool began = false;  // went down this frame
};

class Input : public EngineSystem {
 public:
  // pollDevices: read SDL events and game controllers (off when headless).
  explicit Input(bool pollDevices = false);
  ~Input() override;

  void beginFrame(Scene* scene) override;

  // Keys: held now, went down this frame, went up this frame.
  bool held(Key k) const { return held_[idx(k)]; }
  bool pressed(Key k) const { return pressed_[idx(k)]; }
  bool released(Key k) const { return released_[idx(k)]; }

  // A named axis in [-1, 1]: keyboard + gamepad + on-screen controls + scripted, clamped.
  // "Horizontal": Left negative, Right positive. "Vertical": Down negative, Up positive.
  float axis(const std::string& name) const;

  // The keys that move the two keyboard axes. Letter keys stay free for the
  // game's own shortcuts, so no key both drives and does something else.
  struct AxisKeys {
    std::vector<Key> negative, positive;
  };
  const AxisKeys& axisKeys(bool horizontal) const { return horizontal ? keysH_ : keysV_; }
  void setAxisKeys(bool horizontal, AxisKeys keys) { (horizontal ? keysH_ : keysV_) = std::move(keys); }

  // Pointer events of this frame in order, and the touches now down.
  const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
  const std::vector<Touch>& touches() const { return touches_; }
  Vec2 mousePosition() const { return mouse_; }
  // Mouse wheel notches turned this frame, positive away from the user.
  float wheel() const { return wheel_; }
  void queueWheel(float notches) { wheelQueue_ += notches; }

  // The window lost the input focus, or the app is about to go to the background,
  // since the last frame.
  bool focusLost() const { return focusLost_; }

  // Changes that take effect at the next frame start, in order. Used by device
  // polling and scripted input alike.
  void queueKey(Key k, bool down);
  void queueFocusLost() { focusLostQueued_ = true; }
  void queuePointer(const PointerEvent& e);
  // A control holding an axis (pedal, wheel): its value adds in until cleared.
  void setHeldAxis(const void* source, const std::string& axis, float value);
  void clearHeldAxis(const void* source);
  // Scripted axis values (autopilot, tests): kept until cleared.
  void setScriptedAxis(const std::string& axis, float value) { scripted_[axis] = value; }
  void clearScriptedAxes() { scripted_.clear(); }

  KeyAxis& keyAxis(bool horizontal) { return horizontal ? keyH_ : keyV_; }
  float deadZone() const { return deadZone_; }
  void setDeadZone(float d) { deadZone_ = d; }

  // Window and platform events, for the window (resize, fullscreen key, ...).
  // Quit requests end the engine's loop without a listener.
  int addListener(std::function<void(const SDL_Event&)> fn);
  void removeListener(int id);

  int gamepadCount() const { return static_cast<int>(pads_.size()); }

 private:
  static int idx(Key k) { return static_cast<int>(k); }
  void poll();
  void handle(const SDL_Event& e);
  void readPads();
  void openPad(int deviceIndex);
  void closePad(int instanceId);

  bool poll_;
  std::array<bool, kKeyCount> held_{}, pressed_{}, released_{};
  struct QueuedKey {
    Key key;
    bool down;
  };
  std::vector<QueuedKey> keyQueue_;
  bool focusLostQueued_ = false, focusLost_ = false;
  std::vector<PointerEvent> pointerQueue_, pointerEvents_;
  std::vector<Touch> touches_;
  Vec2 mouse_{0.f};
  float wheel_ = 0.f, wheelQueue_ = 0.f;
  KeyAxis keyH_, keyV_;
  AxisKeys keysH_{{Key::Left}, {Key::Right}}, keysV_{{Key::Down}, {Key::Up}};
  bool anyHeld(const std::vector<Key>& keys) const;
  PadAxes pad_;
  float deadZone_ = 0.05f;
  std::map<const void*, std::map<std::string, float>> heldAxes_;
  std::map<std::string, float> scripted_;
  std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
  int nextListener_ = 1;
  struct Pad {
    int instanceId;
    void* controller;
  };
  std::vector<Pad> pads_;
};

}  // namespace engine
