/*
 * Builds the engine's systems for one run and winds up their output at the end. setupPlatform
 * picks a real window and GL renderer or a null renderer, and can route the mixer's sound into a
 * WAV file. finishPlatform closes that file and writes the screenshot, so it must run while the
 * audio system and renderer still exist.
 */
#include <memory>

#include "app/setup.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/widgets/widget_system.hpp"
#include "play/game_sounds.hpp"

namespace {
// Lives at file scope because the audio system's callback holds a plain pointer to it between
// setupPlatform and finishPlatform.
std::unique_ptr<engine::WavWriter> capture;
}  // namespace

// Can fail after some systems were added, so a caller that tries again must call removeSystems
// first, as main does for its demo.
bool setupPlatform(const AppOptions& o, std::string& error) {
  auto& e = engine::Engine::get();
  e.setHeadless(o.headless);
  if (o.headless && !o.screenshot.empty()) {
    error = "--screenshot needs a picture; it cannot be used with --headless";
    return false;
  }
  if (!o.headless && !o.audioCapture.empty()) {
    error = "--audio-capture records the headless mixer; it needs --headless";
    return false;
  }
  // Systems run in this order each frame: events and input, widgets, rendering, audio.
  auto& input = e.addSystem(std::make_unique<engine::Input>(!o.headless));
  e.addSystem(std::make_unique<engine::WidgetSystem>());
  engine::Renderer* renderer = nullptr;
  if (o.headless) {
    renderer = &e.addSystem(std::make_unique<engine::NullRenderer>(o.width, o.height));
  } else {
    auto window = engine::Window::open({"Stopline", o.width, o.height, false, true, o.gles}, error);
    if (!window) return false;
    auto gl = engine::GlRenderer::create(std::move(window), error);
    if (!gl) return false;
    // Taken before gl is moved into the engine. Moving the unique_ptr leaves the renderer where it
    // is, so the pointer stays good for the listener.
    engine::Window* win = &gl->window();
    input.addListener([win](const SDL_Event& ev) { win->handleEvent(ev); });
    auto& r = e.addSystem(std::move(gl));
    engine::logInfo("graphics: ", r.gpuInfo().renderer, ", ", r.gpuInfo().version);
    renderer = &r;
  }
  auto& audio = e.addSystem(std::make_unique<engine::AudioSystem>(!o.headless));
  sounds::applyAudioSettings(sounds::AudioSettings::read(e.settings()));
  if (!o.audioCapture.empty()) {
    capture = std::make_unique<engine::WavWriter>();
    if (!capture->open(o.audioCapture, audio.mixer().sampleRate(), 2, error)) return false;
    audio.setCapture([w = capture.get()](const float* s, int frames) { w->write(s, frames); });
  }
  e.addSystem(std::make_unique<engine::Platform>(renderer));
  return true;
}

void finishPlatform(const AppOptions& o) {
  if (capture) {
    // Detach the callback before closing and freeing the writer, or the mixer could call into a
    // destroyed object.
    if (auto* a = engine::Engine::get().system<engine::AudioSystem>()) a->setCapture(nullptr);
    if (!capture->close()) engine::logError("audio capture ", o.audioCapture, " could not be finished");
    else engine::logInfo("audio capture written to ", o.audioCapture);
    capture.reset();
  }
  if (o.screenshot.empty()) return;
  auto* r = engine::Engine::get().system<engine::Renderer>();
  if (r && r->saveScreenshot(o.screenshot)) engine::logInfo("screenshot written to ", o.screenshot);
}
