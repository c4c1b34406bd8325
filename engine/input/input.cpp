/*
 * Turns SDL events and queued scripted changes into one frame's steady view of keys, pointers,
 * touches and axes. Events first land in queues, and beginFrame empties these into the state that
 * the getters read, so nothing queued later shows until the next frame. Device polling and
 * scripted callers share the same queues. Named axes are summed on request from smoothed keys,
 * gamepads, held controls and scripted values.
 */
#include "engine/input/input.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/log.hpp"

namespace engine {

namespace {
// Window points to framebuffer pixels (high-DPI windows have more pixels than points).
Vec2 pixelScale(Uint32 windowId) {
  // Falls back to a scale of 1 when the window is unknown or a size is not positive, which also
  // avoids a division by zero. A window 800 points wide with 1600 drawable pixels gives 2.
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  if (!w) return Vec2(1.f);
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return Vec2(1.f);
  return Vec2(float(dw) / float(ww), float(dh) / float(wh));
}
Vec2 drawableSize(Uint32 windowId) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  int dw = 0, dh = 0;
  if (w) SDL_GL_GetDrawableSize(w, &dw, &dh);
  return Vec2(float(dw), float(dh));
}
// SDL's lowest reading, -32768, would give slightly less than -1, hence the clamp.
float axisValue(Sint16 raw) { return std::max(-1.f, float(raw) / 32767.f); }
}  // namespace

Input::Input(bool pollDevices) : poll_(pollDevices) {
  if (poll_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    logWarning("input: no game controller support (", SDL_GetError(), ")");
    // Without controller support the window events are still wanted; polling is given up only when
    // these fail too.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) poll_ = false;
  }
}

Input::~Input() {
  for (auto& p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
  if (poll_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

// Order matters: last frame's edges are cleared, then devices are polled into the queues, then the
// queues are applied. Events polled here therefore count in this same frame.
void Input::beginFrame(Scene*) {
  pressed_.fill(false);
  released_.fill(false);
  pointerEvents_.clear();
  for (auto& t : touches_) t.began = false;
  if (poll_) poll();
  focusLost_ = focusLostQueued_;
  focusLostQueued_ = false;

  std::vector<QueuedKey> keys;
  keys.swap(keyQueue_);
  for (auto& q : keys) {
    const int i = idx(q.key);
    // Only a change of state makes an edge, so a second down of a held key does nothing. A down
    // and an up queued together set both pressed and released and leave the key not held, so a
    // quick tap is not lost.
    if (q.down && !held_[i]) {
      held_[i] = true;
      pressed_[i] = true;
    } else if (!q.down && held_[i]) {
      held_[i] = false;
      released_[i] = true;
    }
  }
  // pointerEvents_ was cleared above, so the swap also leaves the queue empty for the next frame.
  pointerEvents_.swap(pointerQueue_);
  wheel_ = wheelQueue_;
  wheelQueue_ = 0.f;
  for (auto& e : pointerEvents_) {
    if (e.id == kMousePointer) {
      mouse_ = e.position;
      continue;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
    // A finger that goes down and up within one frame never shows in touches_ after this loop; its
    // two events are still in pointerEvents_.
    if (e.kind == PointerEvent::Kind::up) {
      if (it != touches_.end()) touches_.erase(it);
    } else if (it != touches_.end()) {
      it->position = e.position;
    } else {
      // A move from an unknown id also adds a touch, but with began false.
      touches_.push_back({e.id, e.position, e.kind == PointerEvent::Kind::down});
    }
  }

  // Axes follow real time: steering keeps working while the game is paused.
  const float dt = Engine::get().clock().unscaledDeltaTime();
  keyH_.step(anyHeld(keysH_.negative), anyHeld(keysH_.positive), dt);
  keyV_.step(anyHeld(keysV_.negative), anyHeld(keysV_.positive), dt);
  // Pads are read after the events, so one connected during this frame's poll already counts.
  if (poll_) readPads();
}

bool Input::anyHeld(const std::vector<Key>& keys) const {
  for (Key k : keys)
    if (held(k)) return true;
  return false;
}

// Sources add up before the clamp: keys at -1 and a pedal at 0.4 give -0.6, while keys at 1 and a
// stick at 0.5 give 1. A name other than the two built-in ones gets held and scripted values only,
// and reads 0 without them.
float Input::axis(const std::string& name) const {
  float v = 0.f;
  if (name == "Horizontal") v = keyH_.value + pad_.horizontal;
  else if (name == "Vertical") v = keyV_.value + pad_.vertical;
  for (auto& [src, axes] : heldAxes_) {
    auto it = axes.find(name);
    if (it != axes.end()) v += it->second;
  }
  auto it = scripted_.find(name);
  if (it != scripted_.end()) v += it->second;
  return std::clamp(v, -1.f, 1.f);
}

void Input::queueKey(Key k, bool down) { keyQueue_.push_back({k, down}); }
void Input::queuePointer(const PointerEvent& e) { pointerQueue_.push_back(e); }

void Input::setHeldAxis(const void* source, const std::string& axis, float value) {
  // Keyed by source, so two controls can hold the same axis at once, and one source setting it
  // again replaces its own value.
  heldAxes_[source][axis] = value;
}
void Input::clearHeldAxis(const void* source) { heldAxes_.erase(source); }

int Input::addListener(std::function<void(const SDL_Event&)> fn) {
  // Ids count up and are not reused, so an old id cannot remove a later listener.
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}
void Input::removeListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Input::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handle(e);
    // Listeners see each polled event after handle has queued its effect, including kinds that
    // handle ignores.
    for (auto& [id, fn] : listeners_) fn(e);
  }
}

void Input::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Engine::get().requestQuit();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped here; the first down alone holds the key until its up.
      if (e.key.repeat) break;
      if (auto k = keyFromScancode(e.key.keysym.scancode)) queueKey(*k, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive on their own; their mouse echo would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      const Vec2 s = pixelScale(e.button.windowID);
      queuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::down : PointerEvent::Kind::up,
                    kMousePointer, Vec2(float(e.button.x) * s.x, float(e.button.y) * s.y)});
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const Vec2 s = pixelScale(e.motion.windowID);
      queuePointer({PointerEvent::Kind::move, kMousePointer,
                    Vec2(float(e.motion.x) * s.x, float(e.motion.y) * s.y)});
      break;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped device reports the opposite sign, so it is turned back. Sideways notches are
      // added to the upright ones: y 1 and x 2 queue 3.
      queueWheel(float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) +
                 float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.x : e.wheel.x));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window, so they are multiplied by the
      // drawable size: 0.5 across 1600 pixels is 800.
      const Vec2 size = drawableSize(e.tfinger.windowID);
      const auto kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::down
                        : e.type == SDL_FINGERUP ? PointerEvent::Kind::up
                                                 : PointerEvent::Kind::move;
      // Finger ids are 64-bit and opaque; fold them into a small non-negative id.
      const int id = static_cast<int>(static_cast<uint64_t>(e.tfinger.fingerId) & 0x3fffffff);
      queuePointer({kind, id, Vec2(e.tfinger.x * size.x, e.tfinger.y * size.y)});
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queueFocusLost();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      queueFocusLost();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // In an added event `which` is a device index, but in a removed event it is an instance id;
      // openPad and closePad each take their own kind.
      openPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(e.cdevice.which);
      break;
    default:
      break;
  }
}

void Input::openPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  // Stored because the removal event names the pad by this id, while device indices shift as pads
  // come and go.
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (auto& p : pads_)
    if (p.instanceId == id) {
      SDL_GameControllerClose(c);  // already open; the open above added a reference
      return;
    }
  pads_.push_back({id, c});
  logInfo("input: game controller '", SDL_GameControllerName(c), "' connected");
}

void Input::closePad(int instanceId) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it)
    if (it->instanceId == instanceId) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
      pads_.erase(it);
      return;
    }
}

void Input::readPads() {
  // Rebuilt from zero each frame, so a removed pad leaves no stale value. Several pads add up and
  // may pass 1 here; axis() does the clamping.
  pad_ = {};
  for (auto& p : pads_) {
    auto* c = static_cast<SDL_GameController*>(p.controller);
    PadAxes a = padAxes(axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)),
                        axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)),
                        axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT)),
                        axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), deadZone_);
    pad_.horizontal += a.horizontal;
    pad_.vertical += a.vertical;
  }
}

}  // namespace engine
