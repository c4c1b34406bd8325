/*
 * Builds the quit question, the controls card and the options card as hidden panels on one canvas,
 * and hands them to a PlayerDialogs component that the buttons call. buildDialogs also adds entry
 * buttons to the garage menu and the pause panel, and an alternative pair of steering buttons to
 * the touch controls. It must therefore run after the menu and HUD exist. Click handlers are named
 * by strings, so a renamed handler has to be changed here as well; the compiler will not notice.
 */
#include "content/dialogs_ui.hpp"

#include <string>

#include "bus/player_dialogs.hpp"
#include "content/hud_kit.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/on_screen_controls.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"

namespace content {
namespace {

using engine::Alignment;
using engine::SceneObject;

const engine::Color kDim{0.f, 0.f, 0.f, 0.55f};
const engine::Color kBlue{0.16f, 0.33f, 0.6f, 1.f};
const engine::Color kGrey{0.2f, 0.21f, 0.24f, 0.95f};
const engine::Color kGreen{0.13f, 0.62f, 0.29f, 1.f};
const engine::Color kSubtle{0.22f, 0.23f, 0.26f, 1.f};

// A full-screen dimmer (it also takes the taps meant for what is behind) with a card in the middle.
SceneObject& modal(engine::Scene& s, SceneObject& canvas, const std::string& name, engine::Vec2 size,
                   SceneObject*& card) {
  // Anchored to all four corners with zero extra size, so it covers the canvas at any resolution.
  auto& dim = uiRect(s, canvas, name, Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  uiImage(dim.object(), kDim);
  auto& c = uiRect(s, dim.object(), "Card", kCentre, {0.f, 0.f}, size);
  uiImage(c.object(), kCard);
  // The card comes back through the reference because callers need both objects: the dimmer to
  // show and hide, the card to fill.
  card = &c.object();
  // Panels start hidden, so building them does not cover the game.
  dim.object().setActive(false);
  return dim.object();
}

// The anchors span the card's width and the -48 takes 24 off each side, so the headline fits cards
// of different sizes.
engine::Text& heading(engine::Scene& s, SceneObject& card, const std::string& text, float y = -16.f) {
  return uiText(s, card, "Headline", text, 26.f, Alignment::MiddleLeft, kInkDark,
                Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, y}, {-48.f, 40.f});
}

// One column of the controls card: a title and its lines.
void column(engine::Scene& s, SceneObject& card, const char* title, const std::string& lines, float x, float w) {
  uiText(s, card, std::string(title) + "Title", title, 19.f, Alignment::UpperLeft, {0.1f, 0.36f, 0.62f, 1.f},
         at({0.f, 1.f}), {x, -70.f}, {w, 28.f});
  auto& t = uiText(s, card, std::string(title) + "Lines", lines, 15.f, Alignment::UpperLeft, kInkDark, at({0.f, 1.f}),
                   {x, -102.f}, {w, 290.f});
  // Several help lines are longer than their column and would otherwise run into the next one.
  t.wrap = true;
  t.lineSpacing = 1.05f;
}

// A row of the options screen: label, −/◀, the value, +/▶.
engine::Text& optionRow(engine::Scene& s, SceneObject& card, SceneObject& target, const char* label, float y,
                        const char* less, const char* opLess, const char* more, const char* opMore) {
  // The label also names the row's four objects, so two rows on a card need different labels. The
  // pieces lie side by side at 28–258, 264–316, 324–504 and 512–564, inside a card 600 wide.
  uiText(s, card, std::string(label) + "Label", label, 18.f, Alignment::MiddleLeft, kInkDark, at({0.f, 1.f}),
         {28.f, y}, {230.f, 48.f});
  auto& down = uiButton(s, card, std::string(label) + "Less", less, 22.f, at({0.f, 1.f}), {264.f, y}, {52.f, 48.f},
                        kBlue, kInkLight);
  onClick(down, target, opLess);
  // Starts empty; the returned text goes to PlayerDialogs, which holds the setting's display from
  // then on.
  auto& value = uiText(s, card, std::string(label) + "Value", "", 18.f, Alignment::MiddleCenter, kInkDark,
                       at({0.f, 1.f}), {324.f, y}, {180.f, 48.f});
  auto& up = uiButton(s, card, std::string(label) + "More", more, 22.f, at({0.f, 1.f}), {512.f, y}, {52.f, 48.f},
                      kBlue, kInkLight);
  onClick(up, target, opMore);
  return value;
}

// Gives null both when no descendant has the name and when the one found has no Button, so callers
// need a single check.
engine::Button* buttonNamed(SceneObject& root, const std::string& name) {
  engine::Transform* t = root.transform().findDescendant(name);
  return t ? t->object().component<engine::Button>() : nullptr;
}

}  // namespace

// menu.menuUI is required and used without a check; the pause panel and the touch controls in hud
// may be null, and their parts are then skipped.
void buildDialogs(engine::Scene& s, const Hud& hud, const MenuUi& menu) {
  SceneObject& canvasObj = s.createObject("DialogCanvas");
  canvasObj.addComponent<engine::LayoutRect>();
  canvasObj.addComponent<engine::Canvas>().sortOrder = 6;
  SceneObject& o = s.createObject("PlayerDialogs");
  // Sits on an object of its own rather than inside a panel, so hiding a panel does not switch off
  // the component that has to show it again.
  auto& d = o.addComponent<PlayerDialogs>();

  // Quit, once confirmed.
  SceneObject* card = nullptr;
  // Each call to modal points card at the new card, so the widgets that follow belong to the
  // latest panel. Keep every panel's widgets directly behind its own modal call.
  d.confirmQuit = &modal(s, canvasObj, "ConfirmQuit", {480.f, 210.f}, card);
  heading(s, *card, "Leave Stopline?");
  uiText(s, *card, "Explanation", "Your buses and unlocked routes are saved.", 16.f, Alignment::MiddleLeft, kSubtle,
         Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -62.f}, {-48.f, 28.f});
  onClick(uiButton(s, *card, "ButtonStay", "Stay", 20.f, at({0.f, 0.f}), {24.f, 20.f}, {200.f, 60.f}, kGrey, kInkLight),
          o, "CancelQuit");
  onClick(uiButton(s, *card, "ButtonConfirmQuit", "\u2716  Quit", 20.f, at({1.f, 0.f}), {-24.f, 20.f}, {200.f, 60.f},
                   {0.75f, 0.16f, 0.13f, 1.f}, kInkLight),
          o, "ConfirmQuit");

  // How to drive: keyboard, touch and game pad side by side.
  d.helpCard = &modal(s, canvasObj, "ControlsHelp", {1000.f, 540.f}, card);
  heading(s, *card, "How to drive");
  // The three columns cover 28–358, 378–668 and 688–978 of the card's 1000, which leaves gaps of
  // 20. Widening one means moving the next.
  column(s, *card, "Keyboard",
         "\u2191  accelerate\n\u2193  brake, then reverse\n\u2190 \u2192  steer\nD  open or close the doors\n"
         "Space  hand brake\nLeft / Right Shift  indicators\nC  camera view\nH  horn\nReturn  back on your lane at the "
         "last waypoint passed\nEsc  pause",
         28.f, 330.f);
  column(s, *card, "Touch",
         "Wheel: drag it round, or the \u25C0 \u25B6 buttons (choose in Options)\nGAS and BRAKE pedals on the right; "
         "BRAKE held at a stop reverses\nThe row at the bottom: indicators, lights, doors, hand brake, camera, horn",
         378.f, 290.f);
  column(s, *card, "Game pad",
         "Left stick  steer\nRight trigger  accelerate\nLeft trigger  brake, then reverse\n\nAt a stop: stand "
         "level with the sign and open the doors; the guide above the road tells you when.",
         688.f, 290.f);
  // On touch devices the first launch asks for the steering style here.
  auto& chooser = uiRect(s, *card, "StyleChooser", Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 92.f},
                         {-56.f, 56.f});
  // Everything for this choice hangs under the chooser, so PlayerDialogs can show or hide label
  // and buttons together through styleChooser. Its bottom edge at 92 clears the "Got it" button,
  // which ends at 80.
  uiText(s, chooser.object(), "Label", "Steer on screen with:", 18.f, Alignment::MiddleLeft, kInkDark, at({0.f, 0.5f}),
         {0.f, 0.f}, {260.f, 48.f});
  onClick(uiButton(s, chooser.object(), "ButtonWheel", "Wheel", 18.f, at({0.f, 0.5f}), {270.f, 0.f}, {170.f, 52.f},
                   kBlue, kInkLight),
          o, "StyleWheel");
  onClick(uiButton(s, chooser.object(), "ButtonArrows", "\u25C0 \u25B6 buttons", 18.f, at({0.f, 0.5f}), {452.f, 0.f},
                   {200.f, 52.f}, kBlue, kInkLight),
          o, "StyleButtons");
  d.styleChooser = &chooser.object();
  onClick(uiButton(s, *card, "ButtonGotIt", "Got it  \u2714", 22.f, at({1.f, 0.f}), {-24.f, 20.f}, {220.f, 60.f},
                   kGreen, kInkLight),
          o, "HideHelp");

  // Options.
  d.optionsPanel = &modal(s, canvasObj, "OptionsPanel", {600.f, 420.f}, card);
  heading(s, *card, "Options");
  // Rows are 48 high and 58 apart, leaving 10 between them; a further row would go at -304 and
  // needs a taller card to stay clear of the buttons below.
  d.qualityText = &optionRow(s, *card, o, "Graphics quality", -72.f, "\u25C0", "QualityPrevious", "\u25B6", "QualityNext");
  d.volumeText = &optionRow(s, *card, o, "Master volume", -130.f, "\u2212", "VolumeDown", "+", "VolumeUp");
  d.sensitivityText =
      &optionRow(s, *card, o, "Steering sensitivity", -188.f, "\u2212", "SteeringLess", "+", "SteeringMore");
  // Both arrows call StyleNext: with two styles to choose from, stepping forward and stepping back
  // lead to the same one.
  d.styleText = &optionRow(s, *card, o, "On-screen steering", -246.f, "\u25C0", "StyleNext", "\u25B6", "StyleNext");
  onClick(uiButton(s, *card, "ButtonControls", "Controls help", 18.f, at({0.f, 0.f}), {24.f, 20.f}, {220.f, 56.f},
                   kGrey, kInkLight),
          o, "ShowHelp");
  onClick(uiButton(s, *card, "ButtonDone", "Done", 20.f, at({1.f, 0.f}), {-24.f, 20.f}, {180.f, 56.f}, kGreen,
                   kInkLight),
          o, "HideOptions");

  // The garage's buttons, above the store links on the left; Quit now asks first.
  SceneObject& ui = *menu.menuUI;
  // Help ends at 24 + 132 = 156 and Options starts at 168, so the two share a row with a gap of
  // 12.
  onClick(uiButton(s, ui, "ButtonHelp", "?  Help", 18.f, at({0.f, 0.f}), {24.f, 220.f}, {132.f, 52.f}, kGrey,
                   kInkLight),
          o, "ShowHelp");
  onClick(uiButton(s, ui, "ButtonOptions", "\u2630  Options", 18.f, at({0.f, 0.f}), {168.f, 220.f}, {152.f, 52.f},
                   kGrey, kInkLight),
          o, "ShowOptions");
  if (engine::Button* quit = buttonNamed(ui, "ButtonQuit")) {
    // The button's earlier calls have to go first, or a click would still run them alongside the
    // question. If the menu has no such button, nothing is changed.
    quit->onClick.calls.clear();
    onClick(*quit, o, "AskQuit");
  }
  // The pause panel opens the card too.
  if (hud.pausePanel)
    if (engine::Transform* side = hud.pausePanel->transform().findDescendant("Side"))
      onClick(uiButton(s, side->object(), "ButtonHelp", "?  Controls", 20.f, at({0.5f, 0.f}), {0.f, 176.f},
                       {280.f, 56.f}, kBlue, kInkLight),
              o, "ShowHelp");

  // On-screen steering: the wheel, or a pair of buttons in its place.
  if (engine::Canvas* mc = hud.mobileControl) {
    SceneObject& root = mc->object();
    // Looked up by name among the direct children; if there is no wheel, wheelControl keeps its
    // initial value.
    if (engine::Transform* wheel = root.transform().findChild("SteeringWheel")) d.wheelControl = &wheel->object();
    // Takes the bottom left corner, with room for two buttons of 120 and a gap of 12: 120 + 12 +
    // 120 = 252.
    auto& pair = uiRect(s, root, "SteerButtons", at({0.f, 0.f}), {28.f, 28.f}, {252.f, 150.f});
    d.buttonControl = &pair.object();
    for (int side = 0; side < 2; ++side) {
      // side is 0 for left and 1 for right, which puts the buttons at 0–120 and 132–252.
      auto& b = uiRect(s, pair.object(), side ? "SteerRight" : "SteerLeft", at({0.f, 0.f}), {side * 132.f, 0.f},
                       {120.f, 150.f});
      uiImage(b.object(), {0.95f, 0.95f, 0.95f, 0.95f});
      uiLabel(s, b.object(), "Icon", side ? "\u25B6" : "\u25C0", 44.f, Alignment::MiddleCenter, kInkDark);
      auto& axis = b.object().addComponent<engine::AxisButton>();
      // Both buttons drive the same axis with opposite signs, -1 for left and 1 for right.
      axis.axis = "Horizontal";
      axis.value = side ? 1.f : -1.f;
      axis.rate = 2.5f;
    }
    // Hidden at first, so the wheel and the buttons do not show together; PlayerDialogs has both
    // objects and can swap them when the style changes.
    pair.object().setActive(false);
  }
}

}  // namespace content
