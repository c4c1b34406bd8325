/*
 * Makes the start-up and bitmap-font components known to the registry, tying each C++ type, field
 * and operation listed here to a text name. The kit's own registration runs first.
 */
#include "ui/startup_registration.hpp"

#include "engine/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen_picture.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/world_text.hpp"
#include "kit/kit_registration.hpp"
#include "ui/loading_scene.hpp"
#include "ui/screen_fade.hpp"
#include "ui/splash_controller.hpp"
#include "ui/ui_bitmap_font.hpp"

void registerStartupComponents(engine::Registry& r) {
  registerKitComponents(r);
  // SplashController::onStart starts its timer with the text "loadGame", so this name has to match
  // it.
  r.type<SplashController>("SplashController").op("loadGame", &SplashController::loadGame);
  r.type<LoadingScene>("LoadingScene")
      .field("completion", &LoadingScene::completion)
      .field("completionCena", &LoadingScene::completionCena)
      .field("completionBar", &LoadingScene::completionBar)
      .field("maxXScale", &LoadingScene::maxXScale)
      .op("Garbage", &LoadingScene::Garbage);
  // The numbers repeat the enum's own values and have to change with them.
  r.enumeration<ScreenFade::Status>("ScreenFade.Status",
                                    {{"idle", 0}, {"fade_in", 1}, {"fade_max", 2}, {"fade_out", 3}});
  // status, variation and alphaVariation are left out: Fade and FadeOut set them for each run, the
  // step size coming from speed and their argument.
  r.type<ScreenFade>("ScreenFade")
      .field("currentGUITexture", &ScreenFade::currentGUITexture)
      .field("currentCamera", &ScreenFade::currentCamera)
      .field("eventTarget", &ScreenFade::eventTarget)
      .field("eventTargetFunction", &ScreenFade::eventTargetFunction)
      .field("speed", &ScreenFade::speed)
      .field("color", &ScreenFade::color)
      .op("SetSize", &ScreenFade::SetSize);
  r.enumeration<FontNames>("FontNames", {{"Arial", 0}, {"SansSerif", 1}});
  r.type<UIBitmapFontController>("UIBitmapFontController").field("fonts", &UIBitmapFontController::fonts);
  // fontIndex is the position in the controller's fonts, from 0; an index outside the list draws
  // no glyphs.
  r.type<UIBitmapFont>("UIBitmapFont")
      .field("_text", &UIBitmapFont::_text)
      .field("_color", &UIBitmapFont::_color)
      .field("_spacing", &UIBitmapFont::_spacing)
      .field("fontIndex", &UIBitmapFont::fontIndex)
      .field("fontController", &UIBitmapFont::fontController)
      .field("layoutGroup", &UIBitmapFont::layoutGroup)
      .field("contentFilter", &UIBitmapFont::contentFilter);
}
