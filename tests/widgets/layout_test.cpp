/*
 * Creates rectangles under the fixture's canvas, runs a layout pass and compares the result with
 * boxes worked out by hand. Boxes are in canvas space, with the origin at the lower-left corner
 * and y going up, so the expected numbers can be added up from anchors, pivots and sizes. The
 * later tests let groups and content fitters decide, so that a parent's size can depend on its
 * children. Tests that change a setting or a text call layout() again before reading the
 * rectangles.
 */
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/text.hpp"
#include "widget_fixture.hpp"

using namespace engine;

// One placement and its hand-computed box. The size is added to the span between the anchors, so
// it is the plain size where the anchors meet and may be negative where they are apart: 1280 - 20
// = 1260 wide in the stretched case.
struct AnchorCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, pos, size;
  Vec4 expected;  // canvas box x0, y0, x1, y1
};

TEST_F(WidgetFixture, AnchorsPivotAndSizePlaceRectangles) {
  const AnchorCase cases[] = {
      {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 690, 385}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 110, 70}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {1175, 665, 1275, 715}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 1270, 700}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 100}, {0, 8, 1280, 108}},
  };
  std::vector<LayoutRect*> rs;
  for (auto& c : cases) {
    auto& r = rect(c.what, c.size);
    // rect() gives both anchors the same point, so they are overwritten here to allow spans.
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.pos;
    rs.push_back(&r);
  }
  layout();
  // rs has the order of cases, so the index pairs each rectangle with its expected box.
  for (size_t i = 0; i < rs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_BOX(*rs[i], cases[i].expected.x, cases[i].expected.y, cases[i].expected.z, cases[i].expected.w);
  }
}

TEST_F(WidgetFixture, ChildrenFollowParentScaleAndRotation) {
  auto& parent = rect("P", {200, 100}, nullptr, {0, 0}, {0, 0}, {100, 100});
  // Scaling is about the pivot, here the lower-left corner at (100, 100), so 200 × 100 grows right
  // and up to (500, 300).
  parent.transform().setLocalScale(Vec3(2.f, 2.f, 1.f));
  auto& child = rect("C", {20, 10}, &parent.object(), {1, 1}, {1, 1});
  auto& spun = rect("S", {40, 20}, &parent.object(), {0.5f, 0.5f});
  spun.transform().setLocalEulerAngles(Vec3(0.f, 0.f, 90.f));
  layout();
  EXPECT_BOX(parent, 100, 100, 500, 300);
  // The child's upper-right corner sits on the parent's, and its 20 × 10 is doubled to 40 × 20.
  EXPECT_BOX(child, 460, 280, 500, 300);
  // 90° about its own centre (300, 200): 80 × 40 on screen turns into 40 × 80.
  EXPECT_BOX(spun, 280, 160, 320, 240);
  // The offset is in the parent's own units, before scaling: its full width of 200, not the 400
  // seen on the canvas. The transform must hold the same value after layout.
  EXPECT_FLOAT_EQ(child.localPivotPosition().x, 200.f);
  EXPECT_FLOAT_EQ(child.transform().localPosition().x, 200.f);
}

TEST_F(WidgetFixture, CanvasScalesFromReferenceResolution) {
  struct {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {{{1280, 720}, 0.5f, 1.f}, {{2560, 1440}, 0.5f, 2.f}, {{1280, 960}, 0.f, 1.f},
               {{1280, 960}, 1.f, 960.f / 720.f}, {{2340, 1080}, 1.f, 1.5f}};
  auto& r = rect("R", {0, 0});
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  for (auto& c : cases) {
    // A match of 0 takes the width ratio to 1280 × 720 and 1 takes the height ratio: at 1280 × 960
    // these are 1 and 960 / 720. At 2340 × 1080 the scale is 1.5, so the stretched rectangle is
    // 1560 units wide.
    canvas->matchWidthOrHeight = c.match;
    widgets->setScreenSize(c.screen);
    layout();
    EXPECT_NEAR(canvas->scale(), c.scale, 1e-4f);
    // A stretched rectangle always fills the screen, whatever its shape.
    EXPECT_NEAR(r.rectSize().x * c.scale, c.screen.x, 1e-2f);
    EXPECT_NEAR(r.rectSize().y * c.scale, c.screen.y, 1e-2f);
  }
}

TEST_F(WidgetFixture, VerticalGroupStacksFromTopWithPaddingSpacingAndAlignment) {
  auto& box = rect("Box", {200, 200}, nullptr, {0, 0}, {0, 0});
  auto& g = box.object().addComponent<VerticalLayoutGroup>();
  g.padding = Vec4(5, 5, 10, 10);  // left, right, top, bottom
  g.spacing = 4;
  g.childAlignment = Alignment::UpperCenter;
  auto& a = rect("A", {100, 20}, &box.object());
  auto& b = rect("B", {60, 30}, &box.object());
  auto& hidden = rect("H", {500, 500}, &box.object());
  // Being inactive, it takes neither height nor spacing: C follows B after a single gap of 4.
  hidden.object().setActive(false);
  auto& c = rect("C", {80, 10}, &box.object(), {0, 0}, {0, 0}, {999, 999});  // own placement is ignored
  layout();
  // Counted down from 200, the padding of 10 puts A at 170 to 190, and a spacing of 4 puts B at
  // 136 to 166. Both are centred on x = 100, the middle of the padded width.
  EXPECT_BOX(a, 50, 170, 150, 190);
  EXPECT_BOX(b, 70, 136, 130, 166);
  EXPECT_BOX(c, 60, 122, 140, 132);
}

TEST_F(WidgetFixture, HorizontalGroupExpandsAndAlignsChildren) {
  auto& row = rect("Row", {300, 50}, nullptr, {0, 0}, {0, 0});
  auto& g = row.object().addComponent<HorizontalLayoutGroup>();
  g.spacing = 10;
  g.childAlignment = Alignment::MiddleRight;
  auto& a = rect("A", {50, 20}, &row.object());
  auto& b = rect("B", {70, 30}, &row.object());
  layout();
  // Right-aligned block of 130, vertically centred.
  EXPECT_BOX(a, 170, 15, 220, 35);
  EXPECT_BOX(b, 230, 10, 300, 40);

  g.expandChildWidth = true;
  g.expandChildHeight = true;
  layout();
  // Spare 170 shared equally; full height.
  EXPECT_BOX(a, 0, 0, 135, 50);
  // Each child gains 85, so A becomes 135 wide and B 155, with the gap of 10 kept.
  EXPECT_BOX(b, 145, 0, 300, 50);
}

TEST_F(WidgetFixture, ContentFitterSizesTextOfRowsAndGlyphs) {
  // Rows of fixed-size glyph pictures stacked by a fitted column, as a picture font builds them.
  auto& text = rect("Label", {10, 10}, nullptr, {0.5f, 0.5f}, {0.5f, 1.f});
  auto& col = text.object().addComponent<VerticalLayoutGroup>();
  col.spacing = 3;
  col.childAlignment = Alignment::UpperCenter;
  auto& fit = text.object().addComponent<ContentFitter>();
  fit.horizontalFit = fit.verticalFit = FitMode::PreferredSize;
  const int glyphs[] = {3, 0, 1};  // the middle row is an empty line
  std::vector<LayoutRect*> rows;
  for (int n : glyphs) {
    // Rows start at zero size, so what they measure below comes from their glyphs.
    auto& row = rect("Row", {0, 0}, &text.object());
    row.object().addComponent<HorizontalLayoutGroup>().spacing = 2;
    for (int i = 0; i < n; ++i) rect("G", {16, 24}, &row.object());
    rows.push_back(&row);
  }
  layout();
  // The width is that of the widest row, 3 × 16 + 2 × 2 = 52. The empty row adds no height but
  // still has spacing on both sides.
  EXPECT_EQ(text.rectSize(), Vec2(52, 24 + 3 + 0 + 3 + 24));
  // The label hangs by its top centre from (640, 360), so a height of 54 takes it down to 306.
  EXPECT_BOX(*rows[0], 614, 336, 666, 360);
  EXPECT_BOX(*rows[2], 632, 306, 648, 330);
  EXPECT_EQ(rows[1]->rectSize(), Vec2(0, 0));
}

TEST_F(WidgetFixture, FittedTextTakesItsMeasuredSize) {
  auto& r = rect("T", {10, 10});
  auto& t = r.object().addComponent<Text>();
  t.fontSize = 20;
  auto& fit = r.object().addComponent<ContentFitter>();
  fit.horizontalFit = fit.verticalFit = FitMode::PreferredSize;
  t.text = "Depart";
  layout();
  const Vec2 one = r.rectSize();
  EXPECT_GT(one.x, 40.f);
  EXPECT_GE(one.y, 20.f);  // a line is at least the font size
  t.text = "Depart\nDepart now";
  layout();
  EXPECT_GT(r.rectSize().x, one.x);
  EXPECT_NEAR(r.rectSize().y, 2 * one.y, 1.f);
}
