/*
 * Runs one overlay through a small state machine: the static calls set colour, step size and
 * status on the single instance, and step moves the alpha on in each GUI pass. Fade goes up, calls
 * its target by name at full opacity and comes down again; FadeOut starts opaque and only comes
 * down. Before an instance exists the static calls do nothing.
 */
#include "ui/screen_fade.hpp"

#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_picture.hpp"
#include "engine/scene_object.hpp"

engine::Ref<ScreenFade> ScreenFade::instance;

void ScreenFade::onCreate() {
  object().keepAcrossLoads();
  instance = this;
  color = engine::Color(1.f);
  apply();
}

void ScreenFade::apply() {
  if (engine::ScreenPicture* p = currentGUITexture.get()) p->color = color;
}

void ScreenFade::Fade(engine::SceneObject* target, const std::string& function, float variation) {
  ScreenFade* f = instance.get();
  if (!f) return;
  f->eventTarget = target;
  f->eventTargetFunction = function;
  // The step is per GUI pass, not per second: 3 × 0.05 = 0.15, so a fade from 0 is full on the
  // seventh pass, where 1.05 is cut to 1.
  f->alphaVariation = f->speed * variation;
  f->color = engine::Color(1.f, 1.f, 1.f, 0.f);
  f->variation = f->alphaVariation;
  f->status = Status::fade_in;
}

void ScreenFade::FadeOut(engine::SceneObject* target, const std::string& function, float variation) {
  ScreenFade* f = instance.get();
  if (!f) return;
  FullDark();
  f->alphaVariation = f->speed * variation;
  f->eventTargetFunction = function;
  f->color = engine::Color(1.f);
  f->variation = -f->alphaVariation;
  f->status = Status::fade_out;
  // Called at once, while the screen is dark, not when the overlay has cleared.
  if (target) engine::callByName(*target, function);
}

void ScreenFade::FullDark() {
  ScreenFade* f = instance.get();
  if (!f) return;
  f->color = engine::Color(1.f);
  f->apply();
}

void ScreenFade::SetDepth(int depth) {
  ScreenFade* f = instance.get();
  if (!f) return;
  engine::Camera* cam = f->currentCamera.get();
  if (cam && cam->depth != float(depth)) cam->depth = float(depth);
}

void ScreenFade::SetSize() {
  engine::ScreenPicture* p = currentGUITexture.get();
  if (!p) return;
  int w = 0, h = 0;
  if (auto* platform = engine::Engine::get().system<engine::Platform>()) {
    w = platform->screenWidth();
    h = platform->screenHeight();
  } else if (auto* r = engine::Engine::get().system<engine::Renderer>()) {
    w = r->width();
    h = r->height();
  }
  // Centred, with 5 pixels to spare on each side: 1920×1080 gives −965, −545, 1930, 1090.
  p->pixelInset = engine::Vec4(float(-((w + 10) / 2)), float(-((h + 10) / 2)), float(w + 10), float(h + 10));
}

void ScreenFade::step() {
  // An idle overlay is neither recoloured nor resized; the next fade does both.
  if (status == Status::idle) return;
  color.a += variation;
  switch (status) {
    case Status::fade_max:
      if (engine::SceneObject* t = eventTarget.get()) {
        engine::callByName(*t, eventTargetFunction);
        status = Status::fade_out;
        variation = -variation;
      }
      break;
    case Status::fade_in:
      if (color.a >= 1.f) {
        color.a = 1.f;
        status = Status::fade_max;
      }
      break;
    case Status::fade_out:
      if (color.a <= 0.f) {
        color.a = 0.f;
        status = Status::idle;
      }
      break;
    case Status::idle:
      break;
  }
  apply();
  SetSize();
}
