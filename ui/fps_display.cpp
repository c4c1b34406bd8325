/*
 * Asks for 120 frames per second at start, smooths the wall time of each frame into deltaTime and
 * draws it as text through the GUI.
 */
#include "ui/fps_display.hpp"

#include <cmath>
#include <cstdio>

#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/widgets/gui.hpp"

void FPSDisplay::onStart() {
  if (auto* p = engine::Engine::get().system<engine::Platform>()) {
    p->setTargetFrameRate(120);
    p->setVsync(false);
  } else {
    engine::Engine::get().clock().setTargetFrameRate(120);
  }
}

void FPSDisplay::onFrame() {
  // Wall time, so a paused game still shows how fast frames come.
  const float frame = engine::Engine::get().clock().unscaledDeltaTime();
  // Closes a tenth of the gap each frame: from 0.010 s, a single 0.020 s frame moves the value to
  // 0.011 s.
  deltaTime += (frame - deltaTime) * 0.1f;
}

std::string FPSDisplay::readout(float dt) {
  // deltaTime starts at 0, so the guard shows 0 fps instead of dividing by zero.
  const double fps = dt > 0.f ? 1.0 / dt : 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", dt * 1000.0, fps);
  return buf;
}

void FPSDisplay::onGui() {
  engine::Gui* gui = engine::Gui::current();
  if (!gui) return;
  const engine::Vec2 screen = gui->screenSize();
  const int s = fontSizeFor(static_cast<int>(screen.y));
  gui->label({0.f, 0.f, screen.x, static_cast<float>(s)}, readout(deltaTime), static_cast<float>(s),
             engine::Color(0.f, 0.f, 0.5f, 1.f), engine::Alignment::UpperLeft);
}
