#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

TEST(Platform, QualityLevelsDriveTheRendererAndAntiAliasingOverrides) {
  engine::Engine::get().reset();
  engine::NullRenderer r(1920, 1080);
  engine::Platform p(&r);
  const auto& levels = engine::qualityLevels();
  ASSERT_EQ(levels.size(), 7u);
  EXPECT_EQ(p.qualityLevel(), engine::kQualityAutomatic);  // the game starts at "choose for me"
  // Only entries 0 to 5 form the rising scale; the seventh, index 6, is left out.
  for (int i = 1; i <= 5; ++i) {  // each level costs at least as much as the one below
    EXPECT_GE(levels[i].render.drawDistance, levels[i - 1].render.drawDistance);
    EXPECT_GE(levels[i].render.msaaSamples, levels[i - 1].render.msaaSamples);
    EXPECT_GE(levels[i].render.renderScale, levels[i - 1].render.renderScale);
  }
  // The loop would also pass if all levels were equal, so this asks for a real difference between
  // the ends.
  EXPECT_LT(levels[0].render.drawDistance, levels[5].render.drawDistance);
  p.setQualityLevel(1);
  EXPECT_FLOAT_EQ(r.quality().drawDistance, levels[1].render.drawDistance);
  EXPECT_FLOAT_EQ(r.quality().renderScale, levels[1].render.renderScale);
  p.setQualityLevel(5);
  EXPECT_EQ(r.quality().msaaSamples, levels[5].render.msaaSamples);
  // The override touches sampling only and lasts until the next level change.
  p.setAntiAliasing(0);
  EXPECT_EQ(r.quality().msaaSamples, 0);
  EXPECT_FLOAT_EQ(r.quality().drawDistance, levels[5].render.drawDistance);
  p.setQualityLevel(4);  // a level change applies all of its settings again
  EXPECT_EQ(p.antiAliasing(), levels[4].render.msaaSamples);
  // Out-of-range levels are clamped: 99 becomes 6, the last index, and -3 becomes 0.
  p.setQualityLevel(99);
  EXPECT_EQ(p.qualityLevel(), 6);
  p.setQualityLevel(-3);
  EXPECT_EQ(p.qualityLevel(), 0);
}

TEST(Platform, ReadoutsIdentityAndFrameRate) {
  engine::Engine::get().reset();
  // An unusual size, so the readouts below must come from this renderer.
  engine::NullRenderer r(1081, 721);
  engine::Platform p(&r);
  const auto s = p.systemInfo();
  EXPECT_GE(s.processorCount, 1);
  EXPECT_GT(s.systemMemoryMB, 0);
  EXPECT_EQ(s.pixelFillRate, -1);
  EXPECT_EQ(s.shaderLevel, 0);  // no graphics in this run
  EXPECT_EQ(s.graphicsMemorySource, "not reported");
  EXPECT_EQ(s.screenWidth, 1081);
  EXPECT_EQ(s.screenHeight, 721);
  EXPECT_FALSE(p.isMobile());
  EXPECT_FALSE(p.platformName().empty());
  p.setTargetFrameRate(120);
  EXPECT_EQ(engine::Engine::get().clock().targetFrameRate(), 120);
  p.setVsync(false);
  EXPECT_FALSE(p.vsync());
  p.setScreenSleep(false);
  EXPECT_FALSE(p.screenSleepAllowed());
  p.quit();
  EXPECT_TRUE(engine::Engine::get().quitRequested());
}

TEST(Platform, ShaderLevelFromTheShadingLanguageVersion) {
  // Text after the number is ignored, and text that does not start with a number gives 0.
  const std::pair<const char*, int> cases[] = {
      {"4.60 NVIDIA", 50}, {"4.50", 50}, {"3.30", 40}, {"1.50", 40}, {"1.30", 40}, {"1.20", 30}, {"1.00", 20},
      {"OpenGL ES GLSL", 0}, {"", 0}};
  for (auto [text, level] : cases) EXPECT_EQ(engine::shaderLevelFromGlsl(text), level) << text;
}

// Links go to the system's handler as one argument, never through a shell; a run
// without a window opens nothing.
TEST(Platform, LinksAreCheckedAndNeverOpenedHeadless) {
  for (const char* good : {"https://example.org/app?id=1", "mailto:team@example.org", "market://details?id=x"})
    EXPECT_TRUE(engine::Platform::acceptableUrl(good)) << good;
  // Refused are a missing scheme, one starting with a digit or holding a space, whitespace in the
  // address, and nothing after the colon.
  for (const char* bad : {"", "example.org", "://x", "https://a b", "https://x\n", "1http://x", "https:", "ht tp://x"})
    EXPECT_FALSE(engine::Platform::acceptableUrl(bad)) << bad;
  engine::NullRenderer r;
  engine::Platform p(&r);
  EXPECT_FALSE(p.openUrl("https://example.org"));
  // A null renderer is allowed; the screen size then reads as 0.
  engine::Platform none(nullptr);
  EXPECT_EQ(none.screenWidth(), 0);
}

namespace {
// Presentation times of frames that each take `work[i % size]` seconds, paced at 60.
std::vector<double> pacedFrames(const std::vector<double>& work, int frames) {
  engine::FramePacer pacer;
  std::vector<double> shown;
  double t = 100.0;
  for (int i = 0; i < frames; ++i) {
    t += work[size_t(i) % work.size()];
    t += pacer.delay(t, 60);
    shown.push_back(t);
  }
  return shown;
}
}  // namespace

// Frames a little over the period are not held to the next one: the deadlines stay on the
// grid, so as long as the frames take less than a period on average none are lost.
TEST(FramePacer, KeepsItsDeadlinesOnTheFrameGrid) {
  const double period = 1.0 / 60.0;
  struct Case {
    const char* name;
    std::vector<double> work;
    double longest;  // the longest gap between two frames allowed
  };
  const Case cases[] = {
      {"quick frames wait for the grid", {0.005}, period},
      {"a late frame after each quick one", {0.010, 0.020}, 0.020},
      {"one frame in four late by up to 11 ms", {0.012, 0.028, 0.010, 0.012}, 0.028},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> shown = pacedFrames(c.work, 600);
    for (size_t i = 1; i < shown.size(); ++i) {
      EXPECT_LE(shown[i] - shown[i - 1], c.longest + 1e-9) << "frame " << i;
      EXPECT_GE(shown[i] - shown[i - 1], std::min(period, *std::min_element(c.work.begin(), c.work.end())) - 1e-9);
    }
    // 600 frames in ten seconds, give or take the first.
    EXPECT_NEAR(shown.back() - shown.front(), 599 * period, period) << c.name;
  }
}

// After a stall the grid starts again from there: no burst of frames to catch up.
TEST(FramePacer, AStallStartsTheGridAfresh) {
  const double period = 1.0 / 60.0;
  std::vector<double> work(40, 0.004);
  work[10] = 0.5;
  const std::vector<double> shown = pacedFrames(work, 40);
  for (size_t i = 12; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], period, 1e-9) << "frame " << i;
  engine::FramePacer unpaced;
  EXPECT_EQ(unpaced.delay(1.0, 0), 0.0);
  EXPECT_EQ(unpaced.delay(1.001, 60, 60), 0.0) << "vertical sync already paces";
}
