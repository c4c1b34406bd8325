// Start-up: the automatic quality choice, the splash's hand-over, the loading
// screen's display and its load, and the screen fade.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_picture.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/world_text.hpp"
#include "ui/loading_scene.hpp"
#include "ui/screen_fade.hpp"
#include "ui/splash_controller.hpp"
#include "ui/startup_registration.hpp"

using engine::Engine;

namespace {

// Engine, registry and the loading screen's static state live for the whole test process, so each
// test has to start from a clean copy of all three. Time moves only when a test calls frames, by
// 0.1 s a frame unless it says otherwise.
struct StartupTest : ::testing::Test {
  void SetUp() override {
    Engine::get().reset();
    Engine::get().settings().open("");
    // The registrations follow the reset so that they land in the registry the test goes on to
    // use.
    engine::registerEngineComponents(Engine::get().registry());
    registerStartupComponents(Engine::get().registry());
    // Static members are not part of the engine object, so what an earlier test left in them is
    // wiped by hand.
    LoadingScene::debugger.clear();
    LoadingScene::lastPercent = 0.f;
  }
  void TearDown() override { Engine::get().reset(); }
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) Engine::get().frame(dt);
  }
};

}  // namespace

// A pure function from a device readout to a level, tested without an engine. The level follows
// the ratio of fill rate to need: 18000 / 65.808 is about 273 and gives 4, 4500 / 65.808 is about
// 68 and gives 1, and 900 / 31.248 is about 29 and gives 0.
TEST(QualityChoice, EstimatedFillRateAgainstTheScreen) {
  struct Row {
    const char* what;
    // In the rows the first value is the reported fill rate, with -1 for none. The third less the
    // fourth is the memory beside graphics: 1324 - 1024 = 300 MB.
    QualityReadout in;
    int fillRate;
    // Depends on the screen alone here. Both expected values fit (width * height + 120000) * 30 /
    // 1000000: 1920 x 1080 gives 65.808 and 1280 x 720 gives 31.248.
    float need;
    int level;
  };
  const Row rows[] = {
      {"1920x1080, no fill rate, shader 50, 8 cpus, memory to spare", {-1, 50, 4096, 1024, 8, 1920, 1080}, 18000,
       65.808f, 4},
      {"the same with 300 MB beside graphics", {-1, 50, 1324, 1024, 8, 1920, 1080}, 4500, 65.808f, 1},
      {"511 MB beside graphics still halves", {-1, 50, 1535, 1024, 8, 1920, 1080}, 4500, 65.808f, 1},
      {"4 cpus double the base, shader 25 is 2000", {-1, 25, 4096, 0, 4, 1280, 720}, 8000, 31.248f, 4},
      {"2 cpus and shader 5", {-1, 5, 4096, 0, 2, 1280, 720}, 2000, 31.248f, 1},
      {"a reported fill rate is taken as it is", {900, 50, 4096, 0, 8, 1280, 720}, 900, 31.248f, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const QualityChoice c = chooseQuality(r.in);
    EXPECT_EQ(c.fillRate, r.fillRate);
    EXPECT_FLOAT_EQ(c.need, r.need);
    EXPECT_EQ(c.level, r.level);
  }
  // The whole line is compared, so a change to its wording, field order or number format fails
  // here.
  EXPECT_EQ(chooseQuality(rows[0].in).logLine, "Device Supported Quality: 1920x1080 need 65.808 has 18000 = 4 level");
}

TEST_F(StartupTest, SplashChoosesOnlyAtTheAutomaticLevelThenHandsOverToLoading) {
  auto& e = Engine::get();
  auto& renderer = e.addSystem(std::make_unique<engine::NullRenderer>(1920, 1080));
  auto& platform = e.addSystem(std::make_unique<engine::Platform>(&renderer));
  // The level has to be set before the load: the splash reads it while loadNow runs, and the
  // checks below follow without a frame in between.
  platform.setQualityLevel(2);
  e.scenes().addScene("Splash", [](engine::Scene& s) { s.createObject("S").addComponent<SplashController>(); });
  e.scenes().addScene("Loading", [](engine::Scene&) {});
  ASSERT_TRUE(e.scenes().loadNow("Splash"));
  EXPECT_EQ(SplashController::overallQuality, 2);
  EXPECT_EQ(platform.qualityLevel(), 2);

  platform.setQualityLevel(engine::kQualityAutomatic);
  ASSERT_TRUE(e.scenes().loadNow("Splash"));
  // The automatic setting is numerically above the level chosen, so staying below it shows that a
  // real level replaced it.
  EXPECT_LT(SplashController::overallQuality, engine::kQualityAutomatic);
  EXPECT_EQ(platform.qualityLevel(), SplashController::overallQuality);

  // Storing 5 first means a later 0 can only come from a write by the splash. The default of -1 on
  // reading tells a missing key from a stored 0.
  e.settings().setInt("JA_VOOU_UMA_MISSAO", 5);
  frames(1);
  EXPECT_EQ(e.settings().getInt("JA_VOOU_UMA_MISSAO", -1), 0);
  EXPECT_FALSE(platform.screenSleepAllowed());
  EXPECT_EQ(platform.targetFrameRate(), 120);
  frames(4);  // 0.5 s of game time
  EXPECT_EQ(e.scenes().activeName(), "Splash");
  // These frames bring the total to 0.7 s. The hand-over is therefore pinned to the sixth or
  // seventh frame, not to an exact moment.
  frames(2);
  // The next scene's name travels through the settings, since the splash and the loading screen
  // are in different scenes.
  EXPECT_EQ(e.settings().getString("TO_LOAD"), "GameScene");
  EXPECT_EQ(e.scenes().activeName(), "Loading");
}

TEST_F(StartupTest, PercentShowsTheIntegerPartAndNeverGoesBack) {
  // 99.9 is cut to 99, not rounded, so 100 shows only when the load is complete.
  EXPECT_EQ(LoadingScene::percentText(0.999f), " 99 %");
  EXPECT_EQ(LoadingScene::percentText(0.f), " 0 %");
  EXPECT_EQ(LoadingScene::percentText(1.f), " 100 %");

  // This scene is never made active and no frame runs, so show is the only thing that changes the
  // bar and the text.
  engine::Scene s("Loading");
  auto& bar = s.createObject("Bar");
  auto& textObj = s.createObject("Text");
  auto& l = s.createObject("L").addComponent<LoadingScene>();
  l.completionBar = &bar;
  l.completion = &textObj.addComponent<engine::WorldText>();
  l.show(0.5f);
  // The bar is 32 units wide when full: 0.5 * 32 = 16 here and 0.75 * 32 = 24 below. Height and
  // depth stay fixed.
  EXPECT_EQ(bar.transform().localScale(), engine::Vec3(16.f, 1.5f, 1.f));
  l.show(0.3f);  // a progress that fell back
  EXPECT_FLOAT_EQ(l.percent, 0.5f);
  EXPECT_EQ(l.completion->text, " 50 %");
  l.show(0.75f);
  EXPECT_EQ(bar.transform().localScale(), engine::Vec3(24.f, 1.5f, 1.f));
}

// A loading screen with the trail shown, over a small game scene built in code.
TEST_F(StartupTest, LoadingScreenLoadsTheStoredSceneAndKeepsTheTrail) {
  auto& e = Engine::get();
  e.scenes().addScene("Loading", [](engine::Scene& s) {
    auto& l = s.createObject("L").addComponent<LoadingScene>();
    l.completion = &s.createObject("Pct").addComponent<engine::WorldText>();
    l.completionCena = &s.createObject("Trail").addComponent<engine::WorldText>();
    l.completionBar = &s.createObject("Bar");
  });
  e.scenes().addScene("GameScene", [](engine::Scene& s) { s.createObject("Garage"); });
  e.scenes().addScene("Other", [](engine::Scene& s) { s.createObject("Other"); });

  struct Row {
    const char* what;
    const char* stored;  // null: nothing stored
    const char* loaded;
    const char* trail;
  };
  // The build has no "MainMenu", so the default and unknown names end in the garage.
  const Row rows[] = {
      {"first load of the run", "GameScene", "GameScene", "->GameScene"},
      {"a named scene", "Other", "Other", "->GameScene->Other"},
      {"nothing stored", nullptr, "GameScene", "->GameScene->Other->MainMenu"},
      {"a name the build lacks", "Nowhere", "GameScene", "->GameScene->Other->MainMenu->Nowhere"},
  };
  // The rows depend on their order. Nothing is reset between them, and each expected trail
  // contains the names asked for by the rows before it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // An earlier row has stored a name, so the row with nothing stored must remove the key
    // explicitly.
    if (r.stored)
      e.settings().setString("TO_LOAD", r.stored);
    else
      e.settings().remove("TO_LOAD");
    ASSERT_TRUE(e.scenes().loadNow("Loading"));
    // One frame is enough to write the trail but must not finish the load: the lookup below needs
    // the loading scene to be still active.
    frames(1);
    auto* trail = e.activeScene()->findObject("Trail")->component<engine::WorldText>();
    EXPECT_EQ(trail->text, r.trail);
    // Holds the name that was asked for, even when another scene gets loaded: "Nowhere" stays here
    // while GameScene opens.
    EXPECT_EQ(LoadingScene::SceneToLoad, r.stored ? r.stored : "MainMenu");
    // The limit of 20 frames turns a load that never ends into a failed check instead of a hang.
    for (int i = 0; i < 20 && e.scenes().activeName() == "Loading"; ++i) frames(1);
    EXPECT_EQ(e.scenes().activeName(), r.loaded);
  }
}

namespace {

struct FadeTest : StartupTest {
  engine::Scene* scene = nullptr;
  ScreenFade* fade = nullptr;
  engine::ScreenPicture* picture = nullptr;
  engine::Camera* camera = nullptr;
  engine::SceneObject* target = nullptr;
  void SetUp() override {
    // The base set-up resets the engine, so it has to run before the renderer, platform and scene
    // are added.
    StartupTest::SetUp();
    auto& e = Engine::get();
    // Odd sizes on purpose for the size test, where halving leaves a remainder.
    auto& renderer = e.addSystem(std::make_unique<engine::NullRenderer>(1081, 721));
    e.addSystem(std::make_unique<engine::Platform>(&renderer));
    e.scenes().addScene("Fade", [](engine::Scene& s) {
      auto& o = s.createObject("ScreenFade");
      auto& cam = o.addComponent<engine::Camera>();
      auto& pic = o.addComponent<engine::ScreenPicture>();
      auto& f = o.addComponent<ScreenFade>();
      f.currentCamera = &cam;
      f.currentGUITexture = &pic;
    });
    ASSERT_TRUE(e.scenes().loadNow("Fade"));
    scene = e.activeScene();
    fade = ScreenFade::instance.get();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the pointers taken
    // below are not used when there is no fade.
    ASSERT_NE(fade, nullptr);
    picture = fade->currentGUITexture.get();
    camera = fade->currentCamera.get();
    target = &scene->createObject("Target");
  }
};

// Counts the calls it gets, by name.
struct Listener : engine::Component {
  int calls = 0;
  void Faded() { ++calls; }
};

}  // namespace

// With 0.15 a pass, six passes reach 0.90 and the seventh 1.05, the first total past 1, which ends
// the fade-in. Steps are made by hand, so the pass count does not depend on frames.
TEST_F(FadeTest, FadeInHoldsTheEventForTheEighthPassAndIdlesOnTheSixteenth) {
  // The fade is given the method only as a string, so the listener's type must be registered with
  // an operation of that name.
  Engine::get().registry().type<Listener>("FadeListener").op("Faded", &Listener::Faded);
  auto& listener = target->addComponent<Listener>();
  ScreenFade::Fade(target, "Faded");
  EXPECT_EQ(fade->status, ScreenFade::Status::fade_in);
  EXPECT_FLOAT_EQ(fade->alphaVariation, 0.15f);
  for (int pass = 1; pass <= 16; ++pass) {
    fade->step();
    SCOPED_TRACE(pass);
    if (pass < 7) { EXPECT_EQ(fade->status, ScreenFade::Status::fade_in); }
    if (pass == 7) { EXPECT_EQ(fade->status, ScreenFade::Status::fade_max); }
    EXPECT_EQ(listener.calls, pass >= 8 ? 1 : 0);
    // One step above 1, not eight steps from 0, which would be 1.20. From 1.15, seven steps down
    // leave 0.10 and the eighth crosses 0, hence idle on pass 16.
    if (pass == 8) { EXPECT_FLOAT_EQ(picture->color.a, 1.15f); }
    if (pass >= 8 && pass < 16) { EXPECT_EQ(fade->status, ScreenFade::Status::fade_out); }
  }
  EXPECT_EQ(fade->status, ScreenFade::Status::idle);
  EXPECT_FLOAT_EQ(picture->color.a, 0.f);
}

TEST_F(FadeTest, WithoutTargetTheOverlayHoldsAndFadeOutNotifiesAtOnce) {
  ScreenFade::Fade(nullptr, "Faded");
  for (int i = 0; i < 30; ++i) fade->step();
  EXPECT_EQ(fade->status, ScreenFade::Status::fade_max);
  // Not an equality, because the alpha may stand above 1 while the overlay holds.
  EXPECT_GE(picture->color.a, 1.f);

  Engine::get().registry().type<Listener>("FadeListener").op("Faded", &Listener::Faded);
  auto& listener = target->addComponent<Listener>();
  ScreenFade::FadeOut(target, "Faded");
  EXPECT_EQ(listener.calls, 1);  // before anything faded
  EXPECT_EQ(fade->status, ScreenFade::Status::fade_out);
  EXPECT_FLOAT_EQ(picture->color.a, 1.f);
  // Several GUI passes in one frame each take a step.
  for (int i = 0; i < 3; ++i) fade->step();
  // 1 - 0.45 = 0.55, with a tolerance for the rounding of repeated subtraction.
  EXPECT_NEAR(picture->color.a, 1.f - 3 * 0.15f, 1e-5f);
}

TEST_F(FadeTest, FullDarkWhileIdleStaysAndDepthAndSize) {
  // Starts from clear, so the 1 below has to come from FullDark.
  picture->color.a = 0.f;
  ScreenFade::FullDark();
  EXPECT_FLOAT_EQ(picture->color.a, 1.f);
  frames(3);  // idle: the GUI passes leave the overlay alone
  EXPECT_FLOAT_EQ(picture->color.a, 1.f);
  EXPECT_EQ(fade->status, ScreenFade::Status::idle);

  ScreenFade::SetDepth(99);
  EXPECT_FLOAT_EQ(camera->depth, 99.f);
  // The same depth twice must give the same result: the value is set, not added.
  ScreenFade::SetDepth(99);
  EXPECT_FLOAT_EQ(camera->depth, 99.f);

  fade->SetSize();
  // The picture is 10 pixels larger than the screen each way: 1081 + 10 = 1091 and 721 + 10 = 731.
  // Its corner is minus half of that, with the fraction dropped: -545.5 becomes -545.
  EXPECT_EQ(picture->pixelInset, engine::Vec4(-545.f, -365.f, 1091.f, 731.f));
}

// The new scene builds only "N", so finding the overlay in it means the object was carried over,
// not built again.
TEST_F(FadeTest, TheOverlayOutlivesSceneLoads) {
  Engine::get().scenes().addScene("Next", [](engine::Scene& s) { s.createObject("N"); });
  ASSERT_TRUE(Engine::get().scenes().loadNow("Next"));
  EXPECT_EQ(ScreenFade::instance.get(), fade);
  EXPECT_NE(Engine::get().activeScene()->findObject("ScreenFade"), nullptr);
}
