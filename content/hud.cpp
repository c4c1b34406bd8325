/*
 * Builds the driving HUD and, on a second canvas, the touch controls, and returns pointers to the
 * parts that other builders and the GameController use. buildHud makes a full-size GameHUD
 * rectangle, fills it with the switch row, gauges, minimap, pause panel and mission panels, and
 * then hides it as a whole. The steering wheel and pedals stay outside it, on a canvas that starts
 * disabled. Switches hold no bus logic: they carry the name of a function to call, or event calls
 * in the case of the horn.
 */
#include "content/hud.hpp"

#include <string>

#include "bus/bus_horn.hpp"
#include "bus/ui_button_target.hpp"
#include "content/hud_instruments.hpp"
#include "content/hud_kit.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/on_screen_controls.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "play/game_sounds.hpp"

namespace content {
namespace {

using engine::Alignment;
using engine::SceneObject;
using engine::Vec2;

constexpr float kButton = 68.f, kGap = 8.f;  // a thumb's margin; keeps the row clear of the steering on 4:3
// Opaque enough that the route line under the row does not tint a switch as if it were lit.
const engine::Color kButtonFill{0.1f, 0.11f, 0.13f, 0.92f};
const engine::Color kLit{1.f, 0.76f, 0.05f, 1.f};

// A HUD switch: icon and word on a dark square; while on, a lit bar under the
// word and the square's lit frame show it.
engine::Toggle& hudToggle(engine::Scene& s, SceneObject& row, const std::string& name, const char* icon,
                          const char* word, float x, const std::string& function) {
  auto& r = uiRect(s, row, name, at({0.f, 0.f}), {x, 0.f}, {kButton, kButton});
  auto& bg = uiImage(r.object(), kButtonFill);
  // Anchored to all four corners with zero extra size, so the frame covers the square exactly and
  // follows it if kButton changes.
  auto& onFrame = uiRect(s, r.object(), "On", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  auto& lit = uiImage(onFrame.object(), kLit, uiTextures().frameSprite);
  // The frame lies over the square, so it is kept out of hit testing and leaves presses to the
  // square.
  lit.hitTest = false;
  uiText(s, r.object(), "Icon", icon, 26.f, Alignment::MiddleCenter, kInkLight,
         Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -4.f}, {0.f, 40.f});
  uiText(s, r.object(), "Label", word, 14.f, Alignment::MiddleCenter, kInkLight,
         Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 4.f}, {0.f, 20.f});
  auto& t = r.object().addComponent<engine::Toggle>();
  t.targetGraphic = &bg;
  t.graphic = &lit;
  // Starts dark; the toggle shows it through `graphic` when switched on.
  lit.setEnabled(false);
  // An empty name adds no UiButtonTarget. ToggleHandBrake is made that way and gets just its
  // Toggle here.
  if (!function.empty()) r.object().addComponent<UiButtonTarget>().targetFunction = function;
  return t;
}

// A push button that matches hudToggle in size and colours. Its own caption is left empty because
// icon and word are two separate texts; their offsets repeat those in hudToggle, so change both
// together to keep the row even.
engine::Button& hudButton(engine::Scene& s, SceneObject& row, const std::string& name, const char* icon,
                          const char* word, float x) {
  auto& b = uiButton(s, row, name, "", 14.f, at({0.f, 0.f}), {x, 0.f}, {kButton, kButton}, kButtonFill, kInkLight);
  uiText(s, b.object(), "Icon", icon, 26.f, Alignment::MiddleCenter, kInkLight,
         Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -4.f}, {0.f, 40.f});
  uiText(s, b.object(), "Label", word, 14.f, Alignment::MiddleCenter, kInkLight,
         Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 4.f}, {0.f, 20.f});
  return b;
}

// A mission panel: icon disc, headline and one line of explanation on a card.
SceneObject& panel(engine::Scene& s, SceneObject& parent, const std::string& name, const engine::Color& colour,
                   const char* icon, const char* headline, const char* line) {
  // Below the next-stop and stop-served bars.
  auto& r = uiRect(s, parent, name, at({0.5f, 1.f}), {0.f, -120.f}, {560.f, 112.f});
  // The card, band and disc only display, so they are kept out of hit testing.
  uiImage(r.object(), kCard).hitTest = false;
  auto& band = uiRect(s, r.object(), "Band", Anchor{{0.f, 0.f}, {0.f, 1.f}, {0.f, 0.5f}}, {0.f, 0.f}, {12.f, 0.f});
  uiImage(band.object(), colour).hitTest = false;
  auto& disc = uiRect(s, r.object(), "Icon", at({0.f, 0.5f}), {30.f, 0.f}, {72.f, 72.f});
  uiImage(disc.object(), colour, uiTextures().discSprite).hitTest = false;
  uiLabel(s, disc.object(), "Glyph", icon, 34.f, Alignment::MiddleCenter, kInkLight);
  // The disc ends at 30 + 72 = 102, so text starting at 120 clears it. The width is the card's
  // less 136, or 560 - 136 = 424, which leaves 16 free on the right.
  uiText(s, r.object(), "Headline", headline, 26.f, Alignment::LowerLeft, kInkDark,
         Anchor{{0.f, 0.5f}, {1.f, 0.5f}, {0.f, 0.f}}, {120.f, 2.f}, {-136.f, 36.f});
  uiText(s, r.object(), "Explanation", line, 16.f, Alignment::UpperLeft, {0.22f, 0.23f, 0.26f, 1.f},
         Anchor{{0.f, 0.5f}, {1.f, 0.5f}, {0.f, 1.f}}, {120.f, -4.f}, {-136.f, 40.f})
      .wrap = true;
  // Built hidden; the panel stays off even after the HUD around it is switched on, until it is
  // activated itself.
  r.object().setActive(false);
  return r.object();
}

// Uses a canvas of its own rather than a child of GameHUD, so the two are shown and hidden
// separately: this one by enabling the canvas, the HUD by activating its object.
void mobileControls(engine::Scene& s, Hud& out) {
  SceneObject& root = s.createObject("MobileControls");
  root.addComponent<engine::LayoutRect>();
  auto& canvas = root.addComponent<engine::Canvas>();
  canvas.sortOrder = 1;
  canvas.setEnabled(false);
  out.mobileControl = &canvas;
  // The wheel turns about its own centre: its pivot is the middle of its rectangle.
  constexpr float kWheel = 236.f;
  // With the pivot in the middle, the position is the wheel's centre: 28 + 236 * 0.5 = 146 from
  // the left and the bottom, which leaves a margin of 28.
  auto& wheel = uiRect(s, root, "SteeringWheel", Anchor{{0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}},
                       {28.f + kWheel * 0.5f, 28.f + kWheel * 0.5f}, {kWheel, kWheel});
  uiImage(wheel.object(), {0.97f, 0.97f, 0.97f, 0.97f}, uiTextures().wheelSprite);
  wheel.object().addComponent<engine::OnScreenWheel>().axis = "Horizontal";
  uiText(s, root, "SteerHint", "STEER", 14.f, Alignment::MiddleCenter, kInkLight, at({0.f, 0.f}), {28.f, 6.f},
         {kWheel, 20.f}, true);
  auto pedal = [&](const char* name, const char* word, const char* glyph, float x, float value, const engine::Color& c) {
    auto& p = uiRect(s, root, name, at({1.f, 0.f}), {x, 28.f}, {112.f, 176.f});
    uiImage(p.object(), c);
    uiText(s, p.object(), "Icon", glyph, 34.f, Alignment::MiddleCenter, kInkLight,
           Anchor{{0.f, 0.5f}, {1.f, 0.5f}, {0.5f, 0.5f}}, {0.f, 14.f}, {0.f, 48.f});
    uiText(s, p.object(), "Label", word, 16.f, Alignment::MiddleCenter, kInkLight,
           Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 14.f}, {0.f, 24.f});
    // Both pedals feed the one "Vertical" axis, the brake with -1 and the gas with 1. The axis
    // name must match the one the driving input reads.
    auto& b = p.object().addComponent<engine::AxisButton>();
    b.axis = "Vertical";
    b.value = value;
    b.rate = 3.f;
  };
  // x counts inwards from the right edge. The gas pedal sits 28 in; the brake sits 28 + 112 + 16 =
  // 156 in, one pedal and a gap of 16 further left.
  pedal("PedalBrake", "BRAKE", "\u25BC", -28.f - 112.f - 16.f, -1.f, {0.62f, 0.16f, 0.14f, 0.96f});
  pedal("PedalAccelerator", "GAS", "\u25B2", -28.f, 1.f, {0.13f, 0.55f, 0.26f, 0.96f});
}

}  // namespace

Hud buildHud(engine::Scene& s, SceneObject& camera) {
  Hud out;
  SceneObject& canvasObj = s.createObject("HUDCanvas");
  canvasObj.addComponent<engine::LayoutRect>();
  canvasObj.addComponent<engine::Canvas>();
  auto& hud = uiRect(s, canvasObj, "GameHUD", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  SceneObject& h = hud.object();
  out.gameHUD = &h;

  // The switch row at the bottom centre, between the wheel and the pedals.
  const float width = 7.f * kButton + 6.f * kGap;
  // Seven squares and the six gaps between them: 7 * 68 + 6 * 8 = 524. An eighth switch needs both
  // factors raised, or the row is no longer centred.
  auto& row = uiRect(s, h, "Controls", at({0.5f, 0.f}), {0.f, 16.f}, {width, kButton});
  SceneObject& r = row.object();
  // Each later switch moves x on by 68 + 8 = 76 inside its own argument, so x runs from 0 to 456
  // and the last square ends at 524, the row's width. The order of the calls is the order on
  // screen.
  float x = 0.f;
  hudToggle(s, r, "ToggleLeftSign", "\u25C0", "Left", x, "OnDirectionalLightLeftOnOff");
  hudToggle(s, r, "ToggleLights", "\u2600", "Lights", x += kButton + kGap, "OnNighLightOnOff");
  hudToggle(s, r, "ToggleDoors", "\u25A5", "Doors", x += kButton + kGap, "OnDoorOpenClose");
  hudToggle(s, r, "ToggleHandBrake", "P", "Brake", x += kButton + kGap, "");
  auto& cam = hudButton(s, r, "ButtonChangeCamera", "\u25CE", "Camera", x += kButton + kGap);
  auto& relay = cam.object().addComponent<UiButtonTarget>();
  relay.targetFunction = "NextView";
  // The camera exists at build time, so this target is set here; the toggles above get only a
  // function name.
  relay.target = &camera;
  auto& horn = hudButton(s, r, "ButtonHorn", "\u266A", "Horn", x += kButton + kGap);
  auto& sound = horn.object().addComponent<engine::AudioSource>();
  sound.clip = sounds::clip(sounds::kHorn);
  // Looped because a press can be held for longer than the clip lasts.
  sound.loop = true;
  sound.volume = 0.7f;
  auto& bh = horn.object().addComponent<BusHorn>();
  bh.horn = &sound;
  // Press and release are wired separately so that the horn can follow how long the button is
  // held. Both calls target the button's own object, where BusHorn sits, and name their operation
  // by string.
  for (auto [list, op] : {std::pair{&horn.onPress, "OnButtonHornDown"}, std::pair{&horn.onRelease, "OnButtonHornUp"}}) {
    engine::EventCall c;
    c.target = &horn.object();
    c.operation = op;
    list->calls.push_back(std::move(c));
  }
  hudToggle(s, r, "ToggleRightSign", "\u25B6", "Right", x += kButton + kGap, "OnDirectionalLightRightOnOff");

  buildGauges(s, h);

  // The route minimap in the top right corner, framed.
  auto& frame = uiRect(s, h, "MiniMapFrame", at({1.f, 1.f}), {-16.f, -16.f}, {236.f, 236.f});
  uiImage(frame.object(), {0.08f, 0.09f, 0.1f, 0.85f});
  // Fills the frame less 12 each way, 236 - 12 = 224, which leaves a border of 6 on every side.
  auto& map = uiRect(s, frame.object(), "MiniMap", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f},
                     {-12.f, -12.f});
  auto& raw = map.object().addComponent<engine::RawImage>();
  raw.hitTest = false;
  out.minimap = &raw;
  // Both the live minimap and the pause panel are given `raw`, so it has to exist before these
  // calls.
  buildLiveMinimap(s, h, raw);
  out.pausePanel = &buildPausePanel(s, h, raw);

  // All four panels are placed at the same spot, 120 below the top, so two shown together would
  // cover each other.
  out.greenPanel = &panel(s, h, "GreenInfoPanel", {0.13f, 0.62f, 0.29f, 1.f}, "\u2714", "Route complete!",
                          "Every stop served. Back to the garage in a moment.");
  out.failedPanel = &panel(s, h, "MissionFailedPanel", {0.45f, 0.45f, 0.48f, 1.f}, "\u2716", "Mission failed",
                           "The bus fell into the sea. Back to the garage in a moment.");
  out.redPanel = &panel(s, h, "RedInfoPanel", {0.8f, 0.16f, 0.13f, 1.f}, "P", "Hand brake is on",
                        "Release the hand brake before you drive.");
  out.yellowPanel = &panel(s, h, "YellowInfoPanel", {0.93f, 0.66f, 0.05f, 1.f}, "\u26A0", "Stop sign",
                           "Come to a full stop before you go on.");
  // Hides the row, gauges, minimap and panels together through their common parent. The touch
  // controls, built next, aren't under it and start hidden by their own canvas.
  h.setActive(false);
  mobileControls(s, out);
  return out;
}

}  // namespace content
