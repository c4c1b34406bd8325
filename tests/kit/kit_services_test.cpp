// The kit's services: the hub's lifetime, the kit loading screen's rule and
// labels, leaderboards, notifications, links, the permission screen and recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/platform/social_platform.hpp"
#include "engine/registry.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/timers.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/widget_registration.hpp"
#include "kit/kit_registration.hpp"
#include "kit/vantu_android_permissions.hpp"
#include "kit/vantu_build_config.hpp"
#include "kit/vantu_loading_scene.hpp"
#include "kit/vantu_local_notification.hpp"
#include "kit/vantu_rate_app.hpp"
#include "kit/vantu_rec_game_play.hpp"
#include "kit/vantu_social.hpp"
#include "kit/vantu_tools.hpp"

using engine::Engine;
namespace fs = std::filesystem;

namespace {

// A data folder with the hub template: the hub and its three services.
struct KitTest : ::testing::Test {
  // One folder per process id, so test processes running side by side don't delete each other's
  // template.
  fs::path dir;
  // The social platform, the hub handle and its load counter are statics that resetting the engine
  // doesn't cover here, so each is cleared by hand. Otherwise a hub or a login from one test would
  // show up in the next.
  void SetUp() override {
    Engine::get().reset();
    engine::SocialPlatform::get().reset();
    VantuTools::_Instance.reset();
    VantuTools::collections = 0;
    dir = fs::temp_directory_path() / ("kit_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "templates");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything can load it. The hub's fields name components 11, 12 and 13, which sit on
    // its child objects, and the recorder's field names object 6; an id changed in one place must
    // be changed in the other.
    std::ofstream(dir / "templates" / "VantuTools.json") << R"({"format": 1, "objects": [
      {"id": 1, "name": "HubCopy", "components": [
        {"id": 2, "type": "VantuTools", "fields": {"_Social": {"component": 11},
         "_LocalNotification": {"component": 12}, "_RecordGameplay": {"component": 13}}}],
       "children": [
        {"id": 3, "name": "Social", "components": [{"id": 11, "type": "VantuSocial"}]},
        {"id": 4, "name": "Notes", "components": [{"id": 12, "type": "VantuLocalNotification"}]},
        {"id": 5, "name": "Rec", "components": [{"id": 13, "type": "VantuRecGamePlay",
          "fields": {"recGamePlayCanvas": {"object": 6}}}],
         "children": [{"id": 6, "name": "Overlay"}]}]}]})";
    auto& e = Engine::get();
    e.resources().setDataDir(dir.string());
    e.settings().open("");
    // Both sets of component types are registered before any test asks for the hub, because the
    // template refers to its components by type name.
    engine::registerEngineComponents(e.registry());
    registerKitComponents(e.registry());
    e.scenes().addScene("A", [](engine::Scene& s) { s.createObject("A"); });
    e.scenes().addScene("B", [](engine::Scene& s) { s.createObject("B"); });
    // The hub doesn't exist yet at this load, so it isn't counted in collections.
    ASSERT_TRUE(e.scenes().loadNow("A"));
  }
  void TearDown() override {
    Engine::get().reset();
    VantuTools::_Instance.reset();
    std::error_code ec;
    // The overload with an error code doesn't throw, so a folder that can't be deleted doesn't
    // fail the test.
    fs::remove_all(dir, ec);
  }
};

}  // namespace

// The first call to Instance() builds the hub from the template and later calls return the same
// pointer. The test then loads two more scenes, the second with a hub of its own, to show that the
// first hub survives and the newcomer is removed.
TEST_F(KitTest, HubIsMadeOnceAndOutlivesSceneLoads) {
  VantuTools* hub = VantuTools::Instance();
  ASSERT_NE(hub, nullptr);
  // The template calls its root HubCopy, so the hub's name is set after the copy is made.
  EXPECT_EQ(hub->object().name(), "VantuTools");
  EXPECT_EQ(VantuTools::Instance(), hub);
  ASSERT_NE(VantuTools::Social(), nullptr);
  ASSERT_NE(VantuTools::LocalNotification(), nullptr);
  ASSERT_NE(VantuTools::RecordGameplay(), nullptr);
  // Initialised by the hub: the overlay hidden, the placeholder score in place.
  EXPECT_FALSE(VantuTools::RecordGameplay()->recGamePlayCanvas->activeSelf());
  EXPECT_EQ(VantuTools::Social()->GetScores(VantuLeaderBoardID::DEFAULT_HIGH_SCORE).size(), 1u);
  EXPECT_EQ(Engine::get().clock().targetFrameRate(), VantuTools::isMobilePlatform() ? 30 : 60);

  auto& scenes = Engine::get().scenes();
  ASSERT_TRUE(scenes.loadNow("B"));
  EXPECT_EQ(VantuTools::Instance(), hub);
  // One load since the hub was made, one count; loading WithHub below brings it to 2. The rival
  // hub there doesn't reset or double the count.
  EXPECT_EQ(VantuTools::collections, 1);
  // A scene that brings its own hub: that one goes, the first stays.
  scenes.addScene("WithHub", [](engine::Scene& s) { s.createObject("Other").addComponent<VantuTools>(); });
  ASSERT_TRUE(scenes.loadNow("WithHub"));
  // Removal of the rival is checked only after a frame has run, not straight after the load.
  Engine::get().frame(0.1);
  EXPECT_EQ(VantuTools::Instance(), hub);
  EXPECT_EQ(Engine::get().activeScene()->findObject("Other"), nullptr);
  EXPECT_EQ(VantuTools::collections, 2);
}

// Pausing sets the game clock's scale to 0, yet realDeltaTime must still report the full 0.25 s
// given to the frame.
TEST_F(KitTest, RealFrameTimeRunsWhilePaused) {
  VantuTools::Instance();
  VantuTools::PauseGame(true);
  Engine::get().frame(0.25);
  Engine::get().frame(0.25);
  EXPECT_NEAR(VantuTools::realDeltaTime, 0.25f, 1e-4f);
  VantuTools::PauseGame(false);
}

TEST(KitPlatforms, MobileTable) {
  using P = VantuPlatformTarget;
  for (P p : {P::Android_GooglePlay, P::Android_Amazon, P::Android_BlackBerry, P::Apple_iOS, P::Windows_Store})
    EXPECT_TRUE(VantuTools::isMobilePlatform(p)) << platformTargetName(p);
  // P(42) is a cast number rather than a named target, and it too must count as not mobile.
  for (P p : {P::Apple_MacOSX, P::HTML5_WebGL, P(42)}) EXPECT_FALSE(VantuTools::isMobilePlatform(p));
}

// The level is a hardware score, less a penalty for a small screen, less 1, and not below 0.
// Processors give up to 4 points and memory up to 2. First row: 4 + 2 − 1 − 1 = 4. Second row: 1 +
// 0 − 3 − 1 = −3, which becomes 0. The two rows 640 and 639 pixels wide stand on either side of a
// penalty step.
TEST(KitLoading, QualityRuleAndLabels) {
  struct Row {
    int cpus, system, graphics, w, h, level;
  };
  const Row rows[] = {
      {4, 2048, 512, 1280, 720, 4},  // 6, penalty 1
      {1, 400, 0, 800, 480, 0},      // 1, penalty 3
      {8, 4096, 0, 1920, 1080, 5},   // eight processors count as four: 6 − 0 − 1
      {4, 900, 0, 1920, 1080, 4},    // 512 … 1023 MB: one up
      {4, 2048, 0, 640, 480, 2},     // penalty 3
      {4, 2048, 0, 639, 480, 1},     // penalty 4
      {4, 2048, 0, 1024, 600, 3},    // penalty 2
  };
  for (const Row& r : rows)
    EXPECT_EQ(kitQualityLevel(r.cpus, r.system, r.graphics, r.w, r.h), r.level) << r.cpus << " " << r.w;
  // 45.6 goes up to 46, so the fraction isn't simply cut off.
  EXPECT_EQ(kitPercentText(0.456f), "46%");
  EXPECT_EQ(kitPercentText(0.f), "0%");
  EXPECT_EQ(VantuLoadingScene::versionLabel(3), "V1.3.4 (13426) Q3");
}

TEST_F(KitTest, LoadSceneGoesThroughTheKitLoadingScreen) {
  auto& scenes = Engine::get().scenes();
  scenes.addScene("LoadingScene", [](engine::Scene& s) { s.createObject("L").addComponent<VantuLoadingScene>(); });
  scenes.addScene("GameScene", [](engine::Scene& s) { s.createObject("G"); });
  VantuLoadingScene::showFeaturedGame = true;
  // LoadScene doesn't go to B directly: it stores the name in nextSceneName, clears the featured
  // game flag and opens LoadingScene, whose component then loads the stored scene. The name is
  // emptied once B is active, so it can't carry over into a later load.
  VantuTools::LoadScene("B");
  EXPECT_EQ(VantuLoadingScene::nextSceneName, "B");
  EXPECT_FALSE(VantuLoadingScene::showFeaturedGame);
  // The cap of 30 frames turns a load that never finishes into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 30 && scenes.activeName() != "B"; ++i) Engine::get().frame(0.1);
  EXPECT_EQ(scenes.activeName(), "B");
  EXPECT_EQ(VantuLoadingScene::nextSceneName, "");
  // Blanks only: the scene at build index 2, the game scene.
  VantuTools::LoadScene("   ");
  for (int i = 0; i < 30 && scenes.activeName() != "GameScene"; ++i) Engine::get().frame(0.1);
  EXPECT_EQ(scenes.activeName(), "GameScene");
}

TEST(KitSocial, PlaceholderNamesIdsAndDates) {
  VantuSocial s;
  s.googleDefaultAvatar = std::make_shared<engine::Texture>(2, 2);
  EXPECT_EQ(s.GetUserName(), "");  // the store target: empty until a service names the player
  EXPECT_EQ(s.GetUserAvatar(), nullptr);
  s.platform = VantuPlatformTarget::HTML5_WebGL;
  EXPECT_EQ(s.GetUserName(), "Player");
  EXPECT_EQ(s.GetUserAvatar(), s.googleDefaultAvatar);
  // GetUserID() is called before safeUserID is read; the field is expected to match the id by
  // then.
  EXPECT_EQ(s.GetUserID(), "Player");
  EXPECT_EQ(s.safeUserID, "Player");

  const VantuSocialScore p = s.GetEmptyUser();
  // The largest 32-bit signed value, so a placeholder can't rank ahead of a real score.
  EXPECT_EQ(p.rank, 2147483647);
  EXPECT_EQ(p.score_formatted, "Loading...");
  EXPECT_TRUE(p.mySelf);
  EXPECT_EQ(p.userID, "Player");
  // Twenty characters is the length of a date in the form 2026-12-04T07:05:09Z, with the T at
  // index 10.
  EXPECT_EQ(p.date.size(), 20u);
  EXPECT_EQ(p.date[10], 'T');
  EXPECT_EQ(p.date.back(), 'Z');

  // std::tm counts years from 1900 and months from 0, so month 11 must come out as 12. The
  // one-digit day, hour, minute and second check the padding with zeros.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 4;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 9;
  EXPECT_EQ(socialDate(t), "2026-12-04T07:05:09Z");
  EXPECT_EQ(safeId("G:123:45"), "G_123_45");
  // Only the blanks at both ends go here; the comma, the inner spaces and the exclamation mark
  // stay, despite the function's name.
  EXPECT_EQ(VantuSocial::RemoveSpecialCharacters("  Ana, the 2nd!  "), "Ana, the 2nd!");
}

TEST(KitSocial, ScoresUsersAndEventsInOrder) {
  engine::SocialPlatform::get().reset();
  engine::SocialPlatform::get().localUserId = "G:7";
  VantuSocial s;
  const auto id = VantuLeaderBoardID::DEFAULT_HIGH_SCORE;
  // The placeholder goes straight into allScores, past AddScoreToLeaderboard, which is why
  // allUsers below holds no entry for it.
  s.allScores[id].push_back(s.GetEmptyUser());
  engine::SocialScore a{"G:1", 50, "50", {}, 2};
  engine::SocialScore mine{"G:7", 80, "80", {}, 1};
  s.AddScoreToLeaderboard(id, a);
  // Adding the same score twice keeps both entries but lists the user once. The board is then
  // placeholder, G:1, G:1, G:7, and the indices used further down rely on that order.
  s.AddScoreToLeaderboard(id, a);
  s.AddScoreToLeaderboard(id, mine);
  EXPECT_EQ(s.GetScores(id).size(), 4u);
  EXPECT_EQ(s.allUsers, (std::vector<std::string>{"G:1", "G:7"}));
  EXPECT_EQ(s.safeUserID, "G_7");
  // The placeholder came first and is the player's own entry.
  EXPECT_EQ(s.GetUserHighScore(id).score_formatted, "Loading...");

  std::string order;
  s.onUpdatedSocialInformation.subscribe([&](auto, std::string n) { order += "1" + n; });
  // subscribe() returns a number that identifies the listener. Removing the middle one must leave
  // the other two in their order.
  const int second = s.onUpdatedSocialInformation.subscribe([&](auto, std::string n) { order += "2" + n; });
  s.onUpdatedSocialInformation.subscribe([&](auto, std::string n) { order += "3" + n; });
  s.onUpdatedSocialInformation.unsubscribe(second);
  s.NotifyUsernameAndAvatar(nullptr, "x");
  EXPECT_EQ(order, "1x3x");

  // Profiles fill the entries of their user, names trimmed; then the event.
  engine::SocialPlatform::get().authenticated = true;
  // This loader calls done before it returns, so the update event has already fired when
  // LoadUsers() comes back and no frame is needed. It answers for G:1 alone; G:7 gets no profile
  // and its entry still reads Player.
  engine::SocialPlatform::get().profileLoader = [](const std::vector<std::string>& ids, auto done) {
    ASSERT_EQ(ids.size(), 2u);
    done({{"G:1", "  Ana  ", nullptr}});
  };
  int updates = 0;
  s.onUpdatedLeaderboardInformation.subscribe([&] { ++updates; });
  s.LoadUsers();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(s.GetScores(id)[1].userName, "Ana");
  EXPECT_EQ(s.GetScores(id)[3].userName, "Player");
  // The platform object is shared by the whole process, so the login and the loader set above must
  // not reach the next test.
  engine::SocialPlatform::get().reset();

  EXPECT_EQ(VantuSocial::GetPlatformLeaderBoardID(id, VantuPlatformTarget::Apple_iOS, 0),
            VantuBuildConfig::FULL_BUNDLE_ID);
  EXPECT_EQ(VantuSocial::GetPlatformLeaderBoardID(id, VantuPlatformTarget::Android_GooglePlay, 0), "0");
  EXPECT_EQ(VantuSocial::GetPlatformLeaderBoardID(id, VantuPlatformTarget::HTML5_WebGL, 0), "");
}

TEST_F(KitTest, StoredKeyStopsTheAutomaticLogin) {
  // The key has to be stored before Social() is called, since that call creates the hub, which
  // initialises the service. With the key back at 0, a second Initialise() sets the Login timer;
  // login is scheduled, not run on the spot.
  Engine::get().settings().setInt("VANTUSOCIAL_STOP_ASK_AUTO_LOGIN", 1);
  VantuSocial* s = VantuTools::Social();
  EXPECT_FALSE(s->timerPending("Login"));
  Engine::get().settings().setInt("VANTUSOCIAL_STOP_ASK_AUTO_LOGIN", 0);
  s->Initialise();
  EXPECT_TRUE(s->timerPending("Login"));
}

TEST(KitNotifications, RecordsColoursAndIcons) {
  using N = VantuLocalNotification;
  N n;
  // The delay is given in seconds and recorded in milliseconds: 2.5 becomes 2500. With no ticker
  // passed, the message text takes its place.
  const int a = n.Send(N::TimeSpan(2.5), "T", "M", engine::Color(1.f), N::NotificationIcon::Star);
  EXPECT_EQ(n.lastSent.Id, a);
  EXPECT_GE(a, 0);
  EXPECT_DOUBLE_EQ(n.lastDelayMs, 2500.0);
  EXPECT_EQ(n.lastSent.Ticker, "M");
  EXPECT_EQ(n.lastSent.LargeIcon, "");
  EXPECT_TRUE(n.lastSent.Sound && n.lastSent.Vibrate && n.lastSent.Light);
  n.ScheduleNormal();
  EXPECT_EQ(n.lastSent.LargeIcon, "app_icon");
  EXPECT_EQ(n.lastSent.SmallIcon, N::NotificationIcon::Message);
  // This form takes the id from the caller and fills in a fixed ticker, where Send() makes up an
  // id and reuses the message.
  n.SendNotification(77, 0, "Title", "Text");
  EXPECT_EQ(n.lastSent.Id, 77);
  EXPECT_DOUBLE_EQ(n.lastDelayMs, 0.0);
  EXPECT_EQ(n.lastSent.Ticker, "Ticker");
  EXPECT_EQ(N::ColotToInt(n.lastSent.SmallIconColor), 0xff4444);

  // Red, green and blue are packed into 24 bits, so white is 0xffffff = 16777215 and red is
  // 0xff0000 = 16711680 whatever its alpha. Channels are first limited to 0 … 1: −2 gives 00 and 3
  // gives ff.
  EXPECT_EQ(N::ColotToInt(engine::Color(1.f)), 16777215);
  EXPECT_EQ(N::ColotToInt(engine::Color(1.f, 0.f, 0.f, 0.5f)), 16711680);
  EXPECT_EQ(N::ColotToInt(engine::Color(-2.f, 3.f, 0.f, 1.f)), 0x00ff00);
  const char* names[] = {"anp_bell", "anp_clock", "anp_event", "anp_heart", "anp_message", "anp_star"};
  // The loop casts 0 … 5 to the enum, so the order of the enumerators and of the names must stay
  // the same.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(N::GetSmallIconName(N::NotificationIcon(i)), names[i]);
}

TEST(KitLinks, EscapingAndLinksByPlatform) {
  // Spaces become %20 rather than a plus sign and the hex digits are lower case; letters, digits,
  // dots, hyphens and round brackets stay as they are.
  EXPECT_EQ(VantuRateApp::MyEscapeURL("[REVIEW] P - 1.3.4(13426)"), "%5bREVIEW%5d%20P%20-%201.3.4(13426)");
  // Escaping works on the UTF-8 bytes, so the one letter Ô turns into two codes, c3 and 94.
  EXPECT_EQ(VantuRateApp::MyEscapeURL("Ônibus"), "%c3%94nibus");
  EXPECT_EQ(VantuRateApp::MyEscapeURL("a+b&c=d/e?f"), "a%2bb%26c%3dd%2fe%3ff");
  EXPECT_EQ(VantuRateApp::feedbackLink("P", VantuPlatformTarget::Android_GooglePlay),
            std::string("mailto:") + VantuLinks::kFeedbackAddress +
                "?subject=%5bREVIEW%5d%20P%20-%20Android%20GooglePlay%20-%201.3.4(13426)");

  using P = VantuPlatformTarget;
  using T = VantuBuildType;
  std::string log;
  EXPECT_EQ(*VantuRateApp::rateLink(P::Android_GooglePlay, T::Free, &log),
            std::string(VantuLinks::kAndroidDetails) + VantuBuildConfig::FULL_BUNDLE_ID);
  EXPECT_EQ(log, "StartRateApp - GooglePlay");
  EXPECT_EQ(*VantuRateApp::rateLink(P::Apple_iOS, T::Premium, &log),
            std::string(VantuLinks::kIosReviews) + VantuBuildConfig::IOS_PREMIUM_APPID);
  EXPECT_EQ(*VantuRateApp::rateLink(P::Apple_iOS, T::Free, &log),
            std::string(VantuLinks::kIosReviews) + VantuBuildConfig::IOS_FREE_APPID);
  // On the Mac target a Free build still links to the premium id, unlike iOS, where the build type
  // decides.
  EXPECT_EQ(*VantuRateApp::rateLink(P::Apple_MacOSX, T::Free, &log),
            std::string(VantuLinks::kMacReview) + VantuBuildConfig::MAC_PREMIUM_APPID);
  for (P p : {P::HTML5_WebGL, P::Windows_Store}) {
    // The log is emptied first, so the check below shows that a target without a link writes
    // nothing to it.
    log.clear();
    EXPECT_FALSE(VantuRateApp::rateLink(p, T::Free, &log));
    EXPECT_EQ(log, "");
    EXPECT_FALSE(VantuMoreGames::moreGamesLink(p, VantuBuildConfig::COMPANY_NAME));
  }
  EXPECT_EQ(*VantuMoreGames::moreGamesLink(P::Android_GooglePlay, "Stopline Games"), VantuLinks::kGooglePrimary);
  EXPECT_EQ(*VantuMoreGames::moreGamesLink(P::Apple_iOS, "Other Co"), VantuLinks::kAppleSecondary);

  // Everything goes through the one opener; malformed links never reach it.
  std::vector<std::string> opened;
  // The opener returns true for whatever it gets, so a false from open() below must come from the
  // check made before it. The lambda holds a reference to the local list and has to be removed
  // before the test ends.
  VantuLinks::opener = [&](const std::string& u) {
    opened.push_back(u);
    return true;
  };
  VantuRateApp::StartRateApp();
  VantuRateApp::SendEmail();
  VantuMoreGames::ShowMoreGames();
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_FALSE(VantuLinks::open("no scheme here"));
  EXPECT_FALSE(VantuLinks::open("https://x.example/\nrm"));
  EXPECT_FALSE(VantuLinks::open("www.example.com"));
  EXPECT_EQ(opened.size(), 3u);
  VantuLinks::opener = nullptr;
}

TEST_F(KitTest, PermissionScreenPanelsAndStart) {
  auto& scenes = Engine::get().scenes();
  // This LoadingScene has no loading component, so the flow comes to rest there and the final
  // check can see it.
  scenes.addScene("LoadingScene", [](engine::Scene& s) { s.createObject("L"); });
  engine::Scene& s = *Engine::get().activeScene();
  auto& p = s.createObject("P").addComponent<VantuAndroidPermissions>();
  p.askPermissionDialog = &s.createObject("Ask");
  p.openSettingsDialog = &s.createObject("Settings");
  p.warning = &s.createObject("Warning");
  // The answers are fed in before any frame has run, while the start step hasn't yet hidden the
  // panels. A plain denial shows the dialog that asks again; a permanent one swaps it for the
  // dialog that leads to the settings.
  p.PermissionRequestCallback(false, "DENIED");
  EXPECT_TRUE(p.askPermissionDialog->activeSelf());
  EXPECT_FALSE(p.openSettingsDialog->activeSelf());
  EXPECT_TRUE(p.warning->activeSelf());
  p.PermissionRequestCallback(false, "PERMISSION_FOREVER_DENIED");
  EXPECT_FALSE(p.askPermissionDialog->activeSelf());
  EXPECT_TRUE(p.openSettingsDialog->activeSelf());
  // Switched off by hand, so the check below would notice if either of the next two calls turned
  // the warning on again.
  p.warning->setActive(false);
  p.AskPermission();  // the build keeps its data in the package: nothing to ask
  p.OpenSettings();
  EXPECT_FALSE(p.warning->activeSelf());
  Engine::get().frame(0.1);  // the start step hides everything and moves on
  Engine::get().frame(0.1);
  EXPECT_EQ(scenes.activeName(), "LoadingScene");
}

TEST_F(KitTest, RecordingButtonsHideOrGreyOut) {
  engine::Scene& s = *Engine::get().activeScene();
  auto make = [&](const char* name, VantuRecGamePlayButton::ButtonStyle style) -> engine::SceneObject& {
    auto& o = s.createObject(name);
    // The object is off while its parts are added, so the style is already set when activation
    // makes the button look at recording support. The results are checked straight after
    // setActive(true), without a frame.
    o.setActive(false);
    o.addComponent<engine::Button>();
    o.addComponent<VantuRecGamePlayButton>().ifRecodingNotSupported = style;
    return o;
  };
  auto& hide = make("Hide", VantuRecGamePlayButton::ButtonStyle::HIDE_BUTTON);
  auto& grey = make("Grey", VantuRecGamePlayButton::ButtonStyle::DISABLE_BUTTON);
  hide.setActive(true);
  grey.setActive(true);
  EXPECT_FALSE(hide.activeSelf());
  EXPECT_TRUE(grey.activeSelf());
  EXPECT_FALSE(grey.component<engine::Button>()->interactable);
  // The component switches itself off as well, but it can still be called directly, as below, and
  // must come to the same result without adding a click listener.
  EXPECT_FALSE(grey.component<VantuRecGamePlayButton>()->enabled());
  EXPECT_FALSE(VantuTools::RecordGameplay()->RecordingAvailable());
  // A later social update applies the same state again.
  grey.component<VantuRecGamePlayButton>()->OnSocialInformation();
  EXPECT_FALSE(grey.component<engine::Button>()->interactable);
  EXPECT_TRUE(grey.component<engine::Button>()->onClick.listeners.empty());
}

TEST_F(KitTest, KitLoadingWithNothingToGoToLogsTheGuardError) {
  auto& scenes = Engine::get().scenes();
  scenes.addScene("LoadingScene", [](engine::Scene& s) { s.createObject("L").addComponent<VantuLoadingScene>(); });
  // The error count runs on through the whole process, so the test compares it with the value from
  // before. One more after ten frames means the guard reports once, not once per frame.
  const size_t errors = engine::errorCount();
  VantuTools::LoadScene("");
  for (int i = 0; i < 10; ++i) Engine::get().frame(0.1);
  EXPECT_EQ(engine::errorCount(), errors + 1);
  EXPECT_EQ(scenes.activeName(), "LoadingScene");
  EXPECT_FALSE(scenes.loadingInBackground());
}

TEST_F(KitTest, BackKeyClicksTheCloseButtonWhileHeld) {
  auto& input = Engine::get().addSystem(std::make_unique<engine::Input>(false));
  engine::Scene& s = *Engine::get().activeScene();
  auto& o = s.createObject("Close");
  int clicks = 0;
  o.addComponent<engine::Button>().onClick.listeners.push_back([&](const engine::Value&) { ++clicks; });
  o.addComponent<VantuButtonCloseInvoke>();
  // A frame without the key lets the component start and shows that starting alone causes no
  // click.
  Engine::get().frame(0.1);
  EXPECT_EQ(clicks, 0);
  input.queueKey(engine::Key::Escape, true);
  for (int i = 0; i < 3; ++i) Engine::get().frame(0.1);
  EXPECT_EQ(clicks, 3);  // every frame it is down, not only the first
  input.queueKey(engine::Key::Escape, false);
  Engine::get().frame(0.1);
  Engine::get().frame(0.1);
  EXPECT_EQ(clicks, 3);
}
