/*
 * Fills the engine's registry with the kit's components: each type goes in under a string name,
 * followed by the fields and operations that can be reached by name. The chained calls pair a
 * string with a member pointer. The compiler checks the pointer but not the string, so a renamed
 * member fails to build while a mistyped name goes through silently.
 */
#include "kit/kit_registration.hpp"

#include "engine/registry.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "kit/vantu_android_permissions.hpp"
#include "kit/vantu_loading_scene.hpp"
#include "kit/vantu_local_notification.hpp"
#include "kit/vantu_rate_app.hpp"
#include "kit/vantu_rec_game_play.hpp"
#include "kit/vantu_social.hpp"
#include "kit/vantu_tools.hpp"

// Adds to the registry it is given and keeps no state of its own. Members left out here stay
// reachable from C++ only.
void registerKitComponents(engine::Registry& r) {
  r.type<VantuTools>("VantuTools")
      .field("_Social", &VantuTools::_Social)
      .field("_LocalNotification", &VantuTools::_LocalNotification)
      .field("_RecordGameplay", &VantuTools::_RecordGameplay);
  // Registered by name alone, with no fields or operations exposed.
  r.type<VantuButtonCloseInvoke>("VantuButtonCloseInvoke");
  // Only per-object members are listed. The static nextSceneName and showFeaturedGame are shared
  // by all instances and are set from code.
  r.type<VantuLoadingScene>("VantuLoadingScene")
      .field("percentage", &VantuLoadingScene::percentage)
      .field("imageBar", &VantuLoadingScene::imageBar)
      .field("featuredGame", &VantuLoadingScene::featuredGame)
      .field("versionText", &VantuLoadingScene::versionText);
  r.type<VantuSocial>("VantuSocial")
      .field("googleDefaultAvatar", &VantuSocial::googleDefaultAvatar)
      .op("Login", &VantuSocial::Login);
  r.type<VantuSocialButton>("VantuSocialButton")
      .field("userName", &VantuSocialButton::userName)
      .field("userScore", &VantuSocialButton::userScore)
      .field("userAvatar", &VantuSocialButton::userAvatar)
      .op("ShowLeaderboard", &VantuSocialButton::ShowLeaderboard);
  r.type<VantuLocalNotification>("VantuLocalNotification")
      .op("ScheduleSimple", &VantuLocalNotification::ScheduleSimple)
      .op("ScheduleNormal", &VantuLocalNotification::ScheduleNormal);
  // Operation names need not match the methods: "StartRateApp" runs rate and "SendEmail" runs
  // feedback. Renaming a method leaves its string alone.
  r.type<VantuRateApp>("VantuRateApp").op("StartRateApp", &VantuRateApp::rate).op("SendEmail", &VantuRateApp::feedback);
  r.type<VantuMoreGames>("VantuMoreGames").op("ShowMoreGames", &VantuMoreGames::more);
  // splitBinary is not exposed; the constructor takes it from the build configuration.
  r.type<VantuAndroidPermissions>("VantuAndroidPermissions")
      .field("askPermissionDialog", &VantuAndroidPermissions::askPermissionDialog)
      .field("openSettingsDialog", &VantuAndroidPermissions::openSettingsDialog)
      .field("warning", &VantuAndroidPermissions::warning)
      .op("AskPermission", &VantuAndroidPermissions::AskPermission)
      .op("OpenSettings", &VantuAndroidPermissions::OpenSettings);
  // The numbers are written out by hand, running counter-clockwise from the top left, so
  // reordering the C++ enumeration does not update them.
  r.enumeration<VantuRecGamePlay::VantuRecGamePlayPosition>(
      "VantuRecGamePlayPosition", {{"TOP_LEFT", 0}, {"MIDDLE_LEFT", 1}, {"BOTTOM_LEFT", 2}, {"BOTTOM_CENTER", 3},
                                   {"BOTTOM_RIGHT", 4}, {"MIDDLE_RIGHT", 5}, {"TOP_RIGHT", 6}, {"TOP_CENTER", 7}});
  r.enumeration<VantuRecGamePlayButton::ButtonStyle>("ButtonStyle", {{"HIDE_BUTTON", 0}, {"DISABLE_BUTTON", 1}});
  r.type<VantuRecGamePlay>("VantuRecGamePlay")
      .field("recGamePlayCanvas", &VantuRecGamePlay::recGamePlayCanvas)
      .field("imageBlinkFaceCam", &VantuRecGamePlay::imageBlinkFaceCam)
      .field("imageBlinkScreenOnly", &VantuRecGamePlay::imageBlinkScreenOnly)
      .field("stopButtonFaceCam", &VantuRecGamePlay::stopButtonFaceCam)
      .field("stopButtonScreenOnly", &VantuRecGamePlay::stopButtonScreenOnly);
  // The field string repeats the member's spelling, "ifRecodingNotSupported"; data that names this
  // field has to spell it the same way.
  r.type<VantuRecGamePlayButton>("VantuRecGamePlayButton")
      .field("cameraPosition", &VantuRecGamePlayButton::cameraPosition)
      .field("ifRecodingNotSupported", &VantuRecGamePlayButton::ifRecodingNotSupported)
      .op("StartRecording", &VantuRecGamePlayButton::StartRecording);
}
