// The garage's carousel on the screens a player has: every bus can be put in
// the middle, within the reach of a drag, and the middle is where it shows.
#include <gtest/gtest.h>

#include "content/menu_ui.hpp"
#include "engine/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/widget_system.hpp"
#include "tests/content/game_scene_fixture.hpp"

using namespace engine;

namespace {

struct Screen {
  int w, h;
};

// The fixture registers the game's components and resets the engine; the parameter supplies the
// screen size.
class Carousel : public GameSceneFixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(Carousel, CentresEverySelectedBusWithinTheStripsReach) {
  const Screen screen = GetParam();
  // Supplies a screen of the given size without drawing, and is in place before the first layout.
  Engine::get().addSystem(std::make_unique<NullRenderer>(screen.w, screen.h));
  auto& widgets = Engine::get().addSystem(std::make_unique<WidgetSystem>());
  Engine::get().scenes().setActive(std::make_unique<Scene>("garage"));
  Scene& s = *Engine::get().activeScene();
  const content::MenuUi menu = content::buildMenuUi(s);
  // The rectangles read below depend on this layout pass.
  widgets.build(s);
  Transform* stripT = menu.menuUI->transform().findDescendant("ContentsView");
  ASSERT_NE(stripT, nullptr);
  auto* strip = stripT->object().component<LayoutRect>();
  auto* view = stripT->parent()->object().component<LayoutRect>();
  const auto buttons = stripT->children();
  ASSERT_GE(buttons.size(), 12u);
  for (Transform* b : buttons) {
    auto* r = b->object().component<LayoutRect>();
    // The strip offset that brings this button's pivot to the viewport's middle: with a view 800
    // wide and a pivot at 1000, it is 400 - 1000 = -600.
    const float want = view->rectSize().x * 0.5f - r->localPivotPosition().x;
    // How far a drag may slide the strip: until its ends meet the viewport's.
    const float stripLeft = strip->localPivotPosition().x - strip->anchoredPosition.x + strip->rectMin().x;
    // The left edge is taken with the current offset subtracted, because earlier rounds of the
    // loop have already moved the strip.
    const float stripRight = stripLeft + strip->rectSize().x;
    // With a viewport from 0 to 800 and a strip from 0 to 3000, the offset may run from -2200 to
    // 0.
    const float lo = view->rectMax().x - stripRight, hi = view->rectMin().x - stripLeft;
    EXPECT_GE(want, lo - 0.5f) << b->object().name() << " cannot be centred: the strip ends too soon";
    EXPECT_LE(want, hi + 0.5f) << b->object().name() << " cannot be centred: the strip starts too late";
    strip->anchoredPosition.x = want;
    // Lays out again with the new offset, so that the positions compared below come from the real
    // layout and not from the arithmetic above.
    widgets.build(s);
    const Vec2 centre = Vec2(r->toCanvas() * glm::vec3(0.f, 0.f, 1.f));
    // The middle is taken from the rectangle's corners, since the viewport's pivot need not be at
    // its centre.
    const Vec2 middle = Vec2(view->toCanvas() * glm::vec3((view->rectMin() + view->rectMax()) * 0.5f, 1.f));
    EXPECT_NEAR(centre.x, middle.x, 1.f) << b->object().name();
  }
}

// The sizes become test names such as 1280x720, which must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Screens, Carousel,
                         ::testing::Values(Screen{1280, 720}, Screen{2340, 1080}, Screen{2048, 1536}),
                         [](const auto& i) { return std::to_string(i.param.w) + "x" + std::to_string(i.param.h); });

}  // namespace
