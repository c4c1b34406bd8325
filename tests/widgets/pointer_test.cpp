#include "engine/input/scripted_input.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/on_screen_controls.hpp"
#include "engine/widgets/scroll_strip.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "widget_fixture.hpp"

using namespace engine;
using K = PointerEvent::Kind;

namespace {
struct Counts {
  int press = 0, release = 0, click = 0;
};
// The Image gives the button an area to hit, and hitTest() reports that Image, not the Button. The
// listeners keep a reference to c, so it must outlive the button's events and must not move in
// memory.
Button& countingButton(LayoutRect& r, Counts& c) {
  r.object().addComponent<Image>();
  auto& b = r.object().addComponent<Button>();
  b.onPress.listeners.push_back([&c](const Value&) { ++c.press; });
  b.onRelease.listeners.push_back([&c](const Value&) { ++c.release; });
  b.onClick.listeners.push_back([&c](const Value&) { ++c.click; });
  return b;
}
}  // namespace

TEST_F(WidgetFixture, TopmostInteractableWidgetTakesThePointer) {
  Counts under, over, other;
  auto& a = rect("Under", {200, 200});
  countingButton(a, under);
  auto& b = rect("Over", {100, 100});  // later sibling: drawn on top
  Button& top = countingButton(b, over);
  layout();
  // The second point is 80 right of the centre: inside Under, which reaches 100, but outside Over,
  // which reaches 50.
  const Vec2 centre(640, 360), edge(640 + 80, 360);  // screen pixels, y down

  frame();
  // Two whole taps are queued for one frame and must be handled in order, one for each button.
  pointer(K::down, centre);
  pointer(K::up, centre);
  pointer(K::down, edge);
  pointer(K::up, edge);
  frame();
  EXPECT_EQ(over.click, 1);
  EXPECT_EQ(under.click, 1);

  // A covering widget that takes no input blocks; one with hit-testing off does not.
  top.interactable = false;
  pointer(K::down, centre);
  pointer(K::up, centre);
  frame();
  EXPECT_EQ(over.click, 1);
  EXPECT_EQ(under.click, 1);
  b.object().component<Image>()->hitTest = false;
  frame();
  pointer(K::down, centre);
  pointer(K::up, centre);
  frame();
  EXPECT_EQ(under.click, 2);

  // A canvas with a higher sort order is above, whatever the creation order.
  auto& front = scene->createObject("Front");
  front.addComponent<Canvas>().sortOrder = 5;
  auto& fr = front.addComponent<LayoutRect>();
  fr.anchorMin = {0, 0};
  fr.anchorMax = {1, 1};
  // A zero size over fully stretched anchors makes Front as large as the screen. Its one image is
  // on Cover.
  fr.size = {0, 0};
  auto& cover = scene->createObject("Cover", &front.transform()).addComponent<LayoutRect>();
  cover.size = {50, 50};
  countingButton(cover, other);
  canvas->sortOrder = 1;
  frame();
  pointer(K::down, centre);
  pointer(K::up, centre);
  frame();
  EXPECT_EQ(other.click, 1);
  EXPECT_EQ(under.click, 2);
  // With Front off, the hit also passes Over, whose image still has hitTest off, and lands on
  // Under.
  front.component<Canvas>()->setEnabled(false);
  frame();
  EXPECT_EQ(widgets->hitTest(centre), a.object().component<Image>());
}

TEST_F(WidgetFixture, ClippingHidesAndUnhitsOutsideParts) {
  auto& view = rect("Viewport", {100, 100});
  view.object().addComponent<ClipRect>();
  Counts c;
  auto& inner = rect("Wide", {400, 50}, &view.object());
  countingButton(inner, c);
  layout();
  EXPECT_EQ(widgets->hitTest({640, 360}), inner.object().component<Image>());
  // x = 790 lies within Wide, which spans 440 to 840, but past the viewport's right edge at 690.
  EXPECT_EQ(widgets->hitTest({640 + 150, 360}), nullptr);  // inside the button, outside the viewport
  // Wide's image is the only graphic here, hence one command. Its clip is the viewport in screen
  // pixels: (1280 - 100) / 2 = 590 and (720 - 100) / 2 = 310.
  ASSERT_EQ(widgets->drawList().commands.size(), 1u);
  const UiClip& clip = widgets->drawList().commands[0].clip;
  EXPECT_FLOAT_EQ(clip.x, 590);
  EXPECT_FLOAT_EQ(clip.y, 310);
  EXPECT_FLOAT_EQ(clip.w, 100);
}

TEST_F(WidgetFixture, ButtonPressReleaseAndClick) {
  Counts c;
  countingButton(rect("B", {100, 100}), c);
  frame();
  pointer(K::down, {640, 360});
  frame();
  // The press is reported while the pointer is still down, without waiting for it to lift.
  EXPECT_EQ(c.press, 1);
  EXPECT_EQ(c.release, 0);
  // Slid off and let go: released, no click.
  pointer(K::move, {900, 360});
  pointer(K::up, {900, 360});
  frame();
  EXPECT_EQ(c.release, 1);
  EXPECT_EQ(c.click, 0);
  // Two fingers on the same button: held until both lift, one click each.
  pointer(K::down, {630, 360}, 1);
  pointer(K::down, {650, 360}, 2);
  pointer(K::up, {630, 360}, 1);
  frame();
  // Finger 1 has lifted, but finger 2 still holds the button.
  EXPECT_TRUE(scene->findObject("B")->component<Button>()->isPressed());
  pointer(K::up, {650, 360}, 2);
  frame();
  EXPECT_FALSE(scene->findObject("B")->component<Button>()->isPressed());
  EXPECT_EQ(c.click, 2);
}

TEST_F(WidgetFixture, ToggleFromCodeFiresEvenWhileNotInteractable) {
  auto& r = rect("T", {100, 100});
  r.object().addComponent<Image>();
  auto& check = rect("Check", {50, 50}, &r.object()).object().addComponent<Image>();
  // The mark covers the middle of the toggle, where the test taps; with hitTest off the tap
  // reaches the toggle's own image.
  check.hitTest = false;
  auto& t = r.object().addComponent<Toggle>();
  t.graphic = Ref<Graphic>(&check);
  std::vector<bool> seen;
  t.onValueChanged.listeners.push_back([&](const Value& v) { seen.push_back(std::get<bool>(v)); });
  t.interactable = false;
  // The listener runs inside setIsOn(), so the result can be checked without a frame. The
  // interactable flag holds back taps, not calls from code.
  t.setIsOn(true);
  t.setIsOn(true);  // no change, no event
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  EXPECT_TRUE(check.enabled());
  // The player cannot flip it meanwhile.
  frame();
  pointer(K::down, {640, 360});
  pointer(K::up, {640, 360});
  frame();
  EXPECT_TRUE(t.isOn);
  t.interactable = true;
  pointer(K::down, {640, 360});
  pointer(K::up, {640, 360});
  frame();
  EXPECT_FALSE(t.isOn);
  EXPECT_FALSE(check.enabled());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(WidgetFixture, ScrollStripDragsContentWithInertiaAndCancelsTheButton) {
  auto& view = rect("Viewport", {400, 100});
  view.object().addComponent<Image>();
  view.object().addComponent<ClipRect>();
  auto& strip = view.object().addComponent<ScrollStrip>();
  // Anchor and pivot are both at the left edge, so anchoredPosition.x is the distance from the
  // viewport's left edge to the first bus: 0 at the start, negative once scrolled.
  auto& content = rect("Contents", {0, 100}, &view.object(), {0, 0.5f}, {0, 0.5f});
  content.object().addComponent<HorizontalLayoutGroup>();
  content.object().addComponent<ContentFitter>().horizontalFit = FitMode::PreferredSize;
  strip.content = Ref<LayoutRect>(&content);
  // Sized up front, because growing the vector later could move the elements the listeners refer
  // to.
  std::vector<Counts> counts(6);
  for (int i = 0; i < 6; ++i) countingButton(rect("Bus" + std::to_string(i), {200, 100}, &content.object()), counts[i]);
  frame();
  ASSERT_FLOAT_EQ(content.rectSize().x, 1200.f);

  // Press on the first bus and drag left by 150 pixels in small steps.
  Vec2 p(460, 360);
  pointer(K::down, p);
  frame();
  EXPECT_EQ(counts[0].press, 1);
  // All 150 pixels must reach the content, including those moved before the strip took over. The
  // pointer ends at x = 310, left of the viewport's edge at 440, and still drags.
  for (int i = 0; i < 10; ++i) {
    p.x -= 15;
    pointer(K::move, p);
    frame();
  }
  EXPECT_EQ(counts[0].release, 1);  // let go when the strip took over
  EXPECT_NEAR(content.anchoredPosition.x, -150.f, 1e-3f);
  pointer(K::up, p);
  frame();
  EXPECT_EQ(counts[0].click, 0);
  const float released = content.anchoredPosition.x;
  EXPECT_LT(strip.velocity(), 0.f);
  // The limit of 600 frames, ten seconds, lets a strip that fails to stop fail the test rather
  // than hang it.
  for (int i = 0; i < 600 && strip.velocity() != 0.f; ++i) frame();
  EXPECT_LT(content.anchoredPosition.x, released);  // kept sliding, then stopped
  EXPECT_EQ(strip.velocity(), 0.f);

  // The far end stops at the viewport's right edge: content x never below 400 - 1200.
  pointer(K::down, {500, 360});
  // Pulls 2000 pixels in all, far more than the 1200 - 400 = 800 there is to scroll, so the limit
  // and not the pointer decides where the content rests.
  for (int i = 1; i <= 40; ++i) {
    pointer(K::move, {500.f - 50.f * float(i), 360});
    frame();
  }
  pointer(K::up, {-1500, 360});
  // Time for the strip to settle before its position is read.
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_NEAR(content.anchoredPosition.x, -800.f, 0.05f);
}

TEST_F(WidgetFixture, PedalsAndWheelHoldTheirAxes) {
  auto& gas = rect("Gas", {100, 100}, nullptr, {1, 0}, {1, 0});
  gas.object().addComponent<Image>();
  gas.object().addComponent<AxisButton>();
  auto& brake = rect("Brake", {100, 100}, nullptr, {1, 0}, {1, 0}, {-120, 0});
  brake.object().addComponent<Image>();
  // Gas keeps the default value, which acts as +1 on the same axis, so holding both gives 1 - 1 =
  // 0.
  brake.object().addComponent<AxisButton>().value = -1.f;
  auto& wheel = rect("Wheel", {200, 200}, nullptr, {0, 0}, {0.5f, 0.5f}, {150, 150});
  wheel.object().addComponent<Image>();
  auto& w = wheel.object().addComponent<OnScreenWheel>();
  w.maxAngle = 90.f;
  frame();

  // Gas covers x 1180 to 1280 and y 620 to 720 on screen, and Brake lies 120 further left, so the
  // two presses hit their centres.
  pointer(K::down, {1230, 670}, 1);  // gas
  frame();
  frame();
  EXPECT_FLOAT_EQ(input->axis("Vertical"), 1.f);
  pointer(K::down, {1110, 670}, 2);  // and brake: they cancel
  frame();
  frame();
  EXPECT_FLOAT_EQ(input->axis("Vertical"), 0.f);
  // Lifting finger 1 must leave finger 2's hold alone, so the axis drops to the brake's -1.
  pointer(K::up, {1230, 670}, 1);
  frame();
  frame();
  EXPECT_FLOAT_EQ(input->axis("Vertical"), -1.f);

  // Grab the wheel at its top and drag a quarter turn clockwise.
  const Vec2 centre(150, 720 - 150);
  // Finger 2 is still on the brake, so the wheel has to follow its own pointer id.
  pointer(K::down, centre + Vec2(0, -80), 3);
  for (int deg = 10; deg <= 90; deg += 10) {
    // With y down, -90° points straight up and growing angles turn clockwise on screen. The last
    // step gives a = 0, straight to the right.
    const float a = glm::radians(float(deg) - 90.f);
    pointer(K::move, centre + 80.f * Vec2(std::cos(a), std::sin(a)), 3);
    frame();
  }
  // The quarter turn equals maxAngle, so the axis reads its full 1.
  EXPECT_NEAR(input->axis("Horizontal"), 1.f, 1e-3f);
  EXPECT_NEAR(w.angle(), 90.f, 1e-3f);
  pointer(K::up, centre + Vec2(80, 0), 3);
  for (int i = 0; i < 30; ++i) frame();  // half a second at 360°/s: back to centre
  EXPECT_FLOAT_EQ(input->axis("Horizontal"), 0.f);
}

// A scripted tap is a finger's: it reaches a button only where a press on screen would.
TEST_F(WidgetFixture, ScriptedTapPressesOnlyWhatShowsOnTop) {
  struct Case {
    const char* name;
    Vec2 size, pos;   // the button's, canvas units from the middle
    bool covered;     // a plain image drawn over it
    bool interactable;
    const char* refusal;  // empty: the tap clicks
  };
  const Case cases[] = {
      {"clear", {100, 60}, {0, 0}, false, true, ""},
      {"covered", {100, 60}, {0, 0}, true, true, "'Canvas/Cover' is on top of it"},
      {"off screen", {100, 60}, {900, 0}, false, true, "does not show on screen"},
      {"half off screen: pressed where it shows", {100, 60}, {650, 0}, false, true, ""},
      {"too small", {100, 6}, {0, 0}, false, true, "pixels across"},
      {"switched off", {100, 60}, {0, 0}, false, false, "takes no pointer now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counts n;
    LayoutRect& r = rect("Button", c.size, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, c.pos);
    Button& b = countingButton(r, n);
    b.interactable = c.interactable;
    if (c.covered) rect("Cover", {300, 300}).object().addComponent<Image>();
    frame();
    ScriptedInput finger(*input);
    std::string why;
    const bool taken = finger.tapWidget(r.object(), &why);
    frame();
    if (*c.refusal) {
      EXPECT_FALSE(taken);
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
      EXPECT_EQ(n.click, 0);
    } else {
      EXPECT_TRUE(taken) << why;
      EXPECT_EQ(n.press, 1);
      EXPECT_EQ(n.click, 1);
    }
    const std::vector<Transform*> made = canvas->transform().children();
    for (Transform* t : made) scene->destroy(t->object());
    frame();
  }
}

// Frames with nothing drawn still lay out afresh: after a change to the tree, a press
// goes where a drawn frame would put the button, not where it was.
TEST_F(WidgetFixture, HeadlessFramesHitWidgetsWhereTheirLayoutNowPutsThem) {
  struct Case {
    const char* name;
    std::function<void(LayoutRect& column, LayoutRect& above, Text& title)> change;
  };
  const Case cases[] = {
      {"a row above is hidden", [](LayoutRect&, LayoutRect& above, Text&) { above.object().setActive(false); }},
      {"a row is added above",
       [this](LayoutRect& column, LayoutRect&, Text&) {
         rect("New", {120, 50}, &column.object()).transform().setSiblingIndex(0);
       }},
      {"the title above grows a line", [](LayoutRect&, LayoutRect&, Text& title) { title.text += "\nline two"; }},
      {"the group is switched off",
       [](LayoutRect& column, LayoutRect&, Text&) { column.object().component<VerticalLayoutGroup>()->setEnabled(false); }},
      {"the column moves", [](LayoutRect& column, LayoutRect&, Text&) { column.anchoredPosition += Vec2(-200, 40); }},
  };
  widgets->setSubmit({});  // nobody draws
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& column = rect("Column", {300, 400});
    column.object().addComponent<VerticalLayoutGroup>().spacing = 6;
    auto& title = rect("Title", {200, 10}, &column.object()).object().addComponent<Text>();
    title.text = "Route 6";
    title.fontSize = 20;
    auto& above = rect("Above", {200, 40}, &column.object());
    above.object().addComponent<Image>();
    Counts n;
    auto& button = rect("Button", {160, 60}, &column.object());
    countingButton(button, n);
    frame();
    const auto before = widgets->tapPoint(button.object());
    ASSERT_TRUE(before);

    c.change(column, above, title);
    frame();
    const auto headless = widgets->tapPoint(button.object());
    widgets->build(*scene);  // as a drawn frame lays it out
    const auto drawn = widgets->tapPoint(button.object());
    ASSERT_TRUE(headless && drawn);
    EXPECT_NE(headless->position, before->position);
    EXPECT_EQ(headless->position, drawn->position);
    EXPECT_EQ(headless->size, drawn->size);

    frame();  // headless again, then a finger on it
    ScriptedInput finger(*input);
    std::string why;
    EXPECT_TRUE(finger.tapWidget(button.object(), &why)) << why;
    frame();
    EXPECT_EQ(n.click, 1);
    scene->destroy(column.object());
    frame();
  }
}

// A button slid out of a clipped strip shows nowhere; a swipe brings it back.
TEST_F(WidgetFixture, ScriptedSwipeSlidesAStripAndItsButtonsComeIntoReach) {
  auto& view = rect("View", {200, 100});
  view.object().addComponent<Image>();
  view.object().addComponent<ClipRect>();
  auto& strip = view.object().addComponent<ScrollStrip>();
  auto& content = rect("Content", {600, 100}, &view.object(), {0.f, 0.5f}, {0.f, 0.5f});
  strip.content = &content;
  Counts n;
  auto& far = rect("Far", {100, 80}, &content.object(), {0.f, 0.5f}, {0.5f, 0.5f}, {500, 0});
  countingButton(far, n);
  frame();
  ScriptedInput finger(*input);
  std::string why;
  EXPECT_FALSE(finger.tapWidget(far.object(), &why));
  EXPECT_NE(why.find("does not show"), std::string::npos) << why;
  ASSERT_TRUE(finger.swipeWidget(view.object(), {-400, 0}));
  frame();
  EXPECT_EQ(n.click, 0);  // the swipe took over from the button under it
  frame();
  EXPECT_TRUE(finger.tapWidget(far.object(), &why)) << why;
  frame();
  EXPECT_EQ(n.click, 1);
}
