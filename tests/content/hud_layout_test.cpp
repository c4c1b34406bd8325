// The driving HUD of the game scene laid out on the screens players have: the
// controls, gauges, minimap and bars each keep a place of their own on screen,
// and every touch target is big enough for a thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/game_scene.hpp"
#include "engine/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/widget_system.hpp"
#include "tests/content/game_scene_fixture.hpp"

using namespace engine;

namespace {

struct Screen {
  int w, h;
};

struct Box {
  std::string name;
  Vec2 lo, hi;  // canvas units
  bool touch;   // a control a thumb presses
  int slot;     // 0, or which of the slots that replace each other it fills
};

// The wheel (1) and the steering buttons (2) replace each other; so do the panels (3).
bool shownTogether(const Box& a, const Box& b) {
  const int lo = std::min(a.slot, b.slot), hi = std::max(a.slot, b.slot);
  return !(lo == 1 && hi == 2) && !(lo == 3 && hi == 3);
}

Box boxOf(SceneObject& o, bool touch, int slot = 0) {
  auto* r = o.component<LayoutRect>();
  if (!r) throw std::runtime_error(o.name() + " has no rectangle");
  Vec2 k[4];
  r->canvasCorners(k);
  Box b{o.name(), Vec2(1e30f), Vec2(-1e30f), touch, slot};
  for (const Vec2& p : k) {
    b.lo = glm::min(b.lo, p);
    b.hi = glm::max(b.hi, p);
  }
  return b;
}

// A HUD object: on the HUD's canvas, the on-screen controls' or the pause canvas
// (the buses have objects of the same names).
SceneObject& named(Scene& s, const std::string& name) {
  for (const char* root : {"HUDCanvas", "MobileControls", "PauseCanvas"}) {
    SceneObject* r = s.findObject(root, true);
    if (!r) throw std::runtime_error(std::string("no ") + root + " in the game scene");
    if (r->name() == name) return *r;
    if (Transform* t = r->transform().findDescendant(name)) return t->object();
  }
  throw std::runtime_error("no " + name + " on the HUD");
}

class HudLayout : public GameSceneFixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(HudLayout, ControlsAndGaugesKeepTheirOwnPlaceOnScreen) {
  const Screen screen = GetParam();
  Engine::get().addSystem(std::make_unique<NullRenderer>(screen.w, screen.h));
  auto& widgets = Engine::get().addSystem(std::make_unique<WidgetSystem>());
  Engine::get().scenes().setActive(std::make_unique<Scene>("GameScene"));
  Scene& s = *Engine::get().activeScene();
  content::buildGameScene(s, content::buildCityLayout());
  // Driving, with the on-screen controls up.
  named(s, "GameHUD").setActive(true);
  named(s, "MobileControls").component<Canvas>()->setEnabled(true);
  // Everything that can show, at once: the test skips the pairs that never show together.
  const char* const shown[] = {"SteerButtons", "GuideDocking", "GuideWrongWay", "GuideStopServed", "GreenInfoPanel",
                               "MissionFailedPanel", "RedInfoPanel", "YellowInfoPanel"};
  for (const char* n : shown) named(s, n).setActive(true);
  widgets.build(s);

  std::vector<Box> boxes;
  for (Transform* c : named(s, "Controls").transform().children()) boxes.push_back(boxOf(c->object(), true));
  for (const char* n : {"ButtonPause", "PedalBrake", "PedalAccelerator"}) boxes.push_back(boxOf(named(s, n), true));
  boxes.push_back(boxOf(named(s, "SteeringWheel"), true, 1));
  for (const char* n : {"SteerLeft", "SteerRight"}) boxes.push_back(boxOf(named(s, n), true, 2));
  for (const char* n : {"Speedometer", "Tachometer", "MiniMapFrame", "GuideNextStop", "GuideStopServed",
                        "GuideDocking", "GuideWrongWay"})
    boxes.push_back(boxOf(named(s, n), false));
  for (const char* n : {"GreenInfoPanel", "MissionFailedPanel", "RedInfoPanel", "YellowInfoPanel"})
    boxes.push_back(boxOf(named(s, n), false, 3));

  const Vec2 size = named(s, "HUDCanvas").component<LayoutRect>()->rectSize();
  EXPECT_EQ(named(s, "MobileControls").component<LayoutRect>()->rectSize(), size);
  for (const Box& b : boxes) {
    EXPECT_TRUE(b.lo.x >= -0.5f && b.lo.y >= -0.5f && b.hi.x <= size.x + 0.5f && b.hi.y <= size.y + 0.5f)
        << b.name << " leaves the " << size.x << "x" << size.y << " screen: (" << b.lo.x << ", " << b.lo.y
        << ")-(" << b.hi.x << ", " << b.hi.y << ")";
    if (b.touch) {
      EXPECT_TRUE(b.hi.x - b.lo.x >= 48.f && b.hi.y - b.lo.y >= 48.f) << b.name << " is too small to press";
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (!shownTogether(a, b)) continue;
      // Two touch targets keep a thumb's margin apart.
      const float gap = a.touch && b.touch ? 8.f : 0.f;
      const bool apart = a.hi.x + gap <= b.lo.x + 0.5f || b.hi.x + gap <= a.lo.x + 0.5f ||
                         a.hi.y + gap <= b.lo.y + 0.5f || b.hi.y + gap <= a.lo.y + 0.5f;
      EXPECT_TRUE(apart) << a.name << " (" << a.lo.x << ", " << a.lo.y << ")-(" << a.hi.x << ", " << a.hi.y
                         << ") and " << b.name << " (" << b.lo.x << ", " << b.lo.y << ")-(" << b.hi.x << ", "
                         << b.hi.y << ") overlap";
    }

  // The pause panel's card fits the screen too.
  named(s, "PausePanel").setActive(true);
  widgets.build(s);
  const Box card = boxOf(named(s, "PausePanel").transform().findChild("Card")->object(), false);
  EXPECT_TRUE(card.lo.x >= 0.f && card.lo.y >= 0.f && card.hi.x <= size.x && card.hi.y <= size.y)
      << "the pause card leaves the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLayout,
                         ::testing::Values(Screen{1280, 720}, Screen{1920, 1080}, Screen{2340, 1080},
                                           Screen{2048, 1536}, Screen{2732, 2048}),
                         [](const auto& i) { return std::to_string(i.param.w) + "x" + std::to_string(i.param.h); });

}  // namespace
