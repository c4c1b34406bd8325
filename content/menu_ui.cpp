/*
 * Builds the garage menu in a single pass: bus buttons in a scrolling strip, a travel planner card
 * with one stop list per route length, and the buttons around them. The builder decides no menu
 * state beyond what is shown at the start. Presses are bound by operation name to objects outside
 * the canvas, and the main controller receives pointers to the widgets it works with. The object
 * receiving the presses is therefore created before the buttons, and its component is filled in at
 * the end, when the widgets exist.
 */
#include "content/menu_ui.hpp"

#include <string>

#include "content/audio_options_ui.hpp"
#include "content/bus_models.hpp"
#include "content/hud_kit.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/scroll_strip.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "kit/vantu_rate_app.hpp"
#include "missions/vehicle_config.hpp"
#include "ui/main_menu_controller.hpp"

namespace content {
namespace {

using engine::Alignment;
using engine::SceneObject;
using engine::Vec2;

constexpr Vec2 kBusButton{188.f, 116.f};
constexpr float kWidestCanvas = 1600.f;  // a 20:9 screen at the 720-point reference height
constexpr float kCardWidth = 430.f, kCardHeight = 548.f;
const engine::Color kGo{0.13f, 0.62f, 0.29f, 1.f};
const engine::Color kArrow{0.16f, 0.33f, 0.6f, 1.f};
const engine::Color kOn{0.13f, 0.62f, 0.29f, 1.f};
const engine::Color kOff{0.62f, 0.63f, 0.66f, 1.f};

// One bus of the carousel: a livery swatch, the display name, the highlight frame.
void busButton(engine::Scene& s, SceneObject& strip, const BusLook& look, SceneObject& controller) {
  // One string serves as the button's object name and as the click argument, so a press hands the
  // controller the name of the button that was pressed.
  const std::string name = vehiclePrefabName(look.id);
  auto& b = uiButton(s, strip, name, "", 14.f, Anchor{{0.f, 0.5f}, {0.f, 0.5f}, {0.5f, 0.5f}}, {0.f, 0.f}, kBusButton, kCard, kInkDark);
  onClick(b, controller, "OnScrollBarButtonClick", name);
  SceneObject& o = b.object();
  auto& swatch = uiRect(s, o, "Livery", Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -12.f}, {-28.f, 44.f});
  // The coloured pieces ignore hits, so a touch on the livery still lands on the button beneath.
  uiImage(swatch.object(), rgb(look.body)).hitTest = false;
  auto& band = uiRect(s, swatch.object(), "Stripe", Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 8.f}, {0.f, 9.f});
  uiImage(band.object(), rgb(look.accent)).hitTest = false;
  auto& roof = uiRect(s, swatch.object(), "Roof", Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, 0.f}, {0.f, 7.f});
  uiImage(roof.object(), rgb(look.roof)).hitTest = false;
  uiText(s, o, "Name", look.displayName, 15.f, Alignment::MiddleCenter, kInkDark,
         Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 8.f}, {-12.f, 52.f})
      .wrap = true;
  // The highlight stands 5 units outside the button on each side. Its image is disabled rather
  // than its object deactivated, so selecting a bus means enabling the image.
  auto& sel = uiRect(s, o, "Selected", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {10.f, 10.f});
  auto& frame = uiImage(sel.object(), {1.f, 0.76f, 0.05f, 1.f}, uiTextures().frameSprite);
  frame.hitTest = false;
  frame.setEnabled(false);
  // Each button carries its own bus data, so whoever holds the button can read the vehicle without
  // going back to the look table.
  auto& cfg = o.addComponent<VehicleConfig>();
  cfg.vehiclePrefabName = look.id;
  // The seed depends on the id alone, so a bus gets the same one on every run: id 1 gives 7936, id
  // 2 gives 15855.
  cfg.vehicleSeed = int(look.id) * 7919 + 17;
  cfg.vehicleName = look.displayName;
  cfg.vehicleDifficulty = look.difficulty;
  cfg.lineType = look.lineType;
}

// A station card: on/off marker (a disc with the stop's number or a dash) and the stop's name.
void stationCard(engine::Scene& s, SceneObject& panel, int index, float height) {
  auto& card = uiRect(s, panel, "Station" + std::to_string(index + 1), at({0.f, 1.f}), {0.f, 0.f},
                      {kCardWidth - 40.f, height});
  uiImage(card.object(), {1.f, 1.f, 1.f, 1.f});
  // The disc is capped at 40 and otherwise keeps 6 units clear above and below, so it stays inside
  // a low card.
  const float d = std::min(40.f, height - 12.f);
  // Both markers are built at the same spot, so a card reads properly with just one of them
  // showing. The glyph pointer need only last for the call, because uiLabel takes it as a
  // std::string.
  auto marker = [&](const char* name, const engine::Color& c, const char* glyph) {
    auto& m = uiRect(s, card.object(), name, at({0.f, 0.5f}), {10.f, 0.f}, {d, d});
    uiImage(m.object(), c, uiTextures().discSprite).hitTest = false;
    uiLabel(s, m.object(), "Mark", glyph, 18.f, Alignment::MiddleCenter, kInkLight);
  };
  // The bus stops here: the stop's place in the route, not a tick that reads as "done".
  marker("Mission_Station_On", kOn, std::to_string(index + 1).c_str());
  marker("Mission_Station_Off", kOff, "\u2013");
  // The stretched rectangle is narrowed by d + 28 and shifted right by half of that, so all the
  // inset falls on the left: with d = 40 the text starts at 68, clear of the disc that ends at 50.
  auto& t = uiText(s, card.object(), "TextStation", "", 14.f, Alignment::MiddleLeft, kInkDark,
                   Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {d * 0.5f + 14.f, 0.f}, {-(d + 28.f), -4.f});
  t.lineSpacing = 0.92f;
}

}  // namespace

MenuUi buildMenuUi(engine::Scene& s) {
  MenuUi out;
  SceneObject& canvasObj = s.createObject("MenuCanvas");
  canvasObj.addComponent<engine::Canvas>().sortOrder = 2;
  canvasObj.addComponent<engine::LayoutRect>();
  out.canvas = &canvasObj;
  // Only the object is made here, as a target for the onClick calls below; its component follows
  // at the end.
  SceneObject& controller = s.createObject("MainMenuController");
  out.controller = &controller;

  auto& root = uiRect(s, canvasObj, "MenuUI", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  SceneObject& ui = root.object();
  out.menuUI = &ui;

  // Top left: quit, then the selected bus's name over the picture.
  auto& quit = uiButton(s, ui, "ButtonQuit", "\u2716  Quit", 18.f, at({0.f, 1.f}), {24.f, -24.f}, {132.f, 56.f},
                        {0.2f, 0.21f, 0.24f, 0.9f}, kInkLight);
  onClick(quit, controller, "QuitGame");
  // Rate, feedback and more games, above the carousel; the kit opens the links.
  {
    // One object carries both store components, so the three buttons can share a target.
    SceneObject& links = s.createObject("StoreLinks");
    links.addComponent<VantuRateApp>();
    links.addComponent<VantuMoreGames>();
    const std::pair<const char*, const char*> kLinks[] = {
        {"\u2605  Rate", "StartRateApp"}, {"\u2709  Feedback", "SendEmail"}, {"More games", "ShowMoreGames"}};
    float x = 24.f;
    // The operation name also makes the object name, as in "ButtonSendEmail". Buttons 132 wide at
    // a step of 144 leave gaps of 12 and start at 24, 168 and 312.
    for (const auto& [label, op] : kLinks) {
      auto& b = uiButton(s, ui, std::string("Button") + op, label, 15.f, at({0.f, 0.f}), {x, 164.f}, {132.f, 44.f},
                         {0.2f, 0.21f, 0.24f, 0.9f}, kInkLight);
      onClick(b, links, op);
      x += 144.f;
    }
  }
  buildAudioOptions(s, ui);
  auto& machine = uiText(s, ui, "MachineName", "", 34.f, Alignment::MiddleLeft, kInkLight, at({0.f, 1.f}),
                         {176.f, -20.f}, {620.f, 64.f}, true);
  uiText(s, ui, "GarageTitle", "GARAGE  \u2022  choose your bus", 16.f, Alignment::MiddleLeft, kInkLight,
         at({0.f, 1.f}), {178.f, -78.f}, {520.f, 26.f}, true);

  // The carousel along the bottom: a clipped viewport, the strip inside it.
  auto& view = uiRect(s, ui, "BusCarousel", Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}}, {0.f, 0.f}, {0.f, 148.f});
  uiImage(view.object(), {0.08f, 0.09f, 0.11f, 0.72f});
  view.object().addComponent<engine::ClipRect>();
  // Room at both ends, so the first and the last bus can stand in the middle too
  // (half the widest screen's viewport, less half a button).
  const float endRoom = kWidestCanvas * 0.5f - kBusButton.x * 0.5f;
  // The width must match the row's padding and spacing: n buttons take 200n - 12, plus 706 of room
  // at each end. A single bus gives 188 + 1412 = 1600, exactly the widest viewport.
  auto& strip = uiRect(s, view.object(), "ContentsView", Anchor{{0.f, 0.f}, {0.f, 1.f}, {0.f, 0.5f}}, {0.f, 0.f},
                       {float(busLooks().size()) * (kBusButton.x + 12.f) - 12.f + 2.f * endRoom, 0.f});
  auto& row = strip.object().addComponent<engine::HorizontalLayoutGroup>();
  row.spacing = 12.f;
  // The 16 above and below, with the 116-high button, fill the 148-high viewport.
  row.padding = {endRoom, endRoom, 16.f, 16.f};
  row.childAlignment = Alignment::MiddleLeft;
  view.object().addComponent<engine::ScrollStrip>().content = &strip;
  SceneObject& buttons = strip.object();
  for (const BusLook& l : busLooks()) busButton(s, buttons, l, controller);

  // The travel planner card on the right.
  auto& card = uiRect(s, ui, "TravelPlanner", at({1.f, 1.f}), {-24.f, -18.f}, {kCardWidth, kCardHeight});
  uiImage(card.object(), kCard);
  auto& headline = uiText(s, card.object(), "Headline", "Travel Planner", 20.f, Alignment::MiddleLeft, kInkDark,
                          Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -10.f}, {-40.f, 40.f});
  std::vector<engine::Ref<SceneObject>> lockers;
  {
    auto& lock = uiRect(s, card.object(), "LockIcon", at({1.f, 1.f}), {-16.f, -10.f}, {40.f, 40.f});
    uiImage(lock.object(), {0.75f, 0.16f, 0.13f, 1.f}, uiTextures().lockSprite).hitTest = false;
    lockers.emplace_back(&lock.object());
  }
  std::vector<engine::Ref<SceneObject>> panels;
  // The list lies between the headline, which ends 50 below the top, and the foot buttons, which
  // reach 90 above the bottom. That leaves 394 units.
  const float listTop = -58.f, listHeight = kCardHeight - 58.f - 96.f;
  for (int k = 0; k < 5; ++k) {
    // Index k holds the list for k + 2 stops, so the lists run from two to six and their order in
    // the vector matters.
    const int stations = k + 2;
    auto& p = uiRect(s, card.object(), "StationList" + std::to_string(stations),
                     Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, listTop}, {-40.f, listHeight});
    auto& col = p.object().addComponent<engine::VerticalLayoutGroup>();
    col.spacing = 6.f;
    // Cards shrink only when the list would overflow: five stops could have 74 each and are held
    // to 64, while six get (394 - 30) / 6, about 60.7.
    const float h = std::min(64.f, (listHeight - 6.f * float(stations - 1)) / float(stations));
    for (int i = 0; i < stations; ++i) stationCard(s, p.object(), i, h);
    // The lists share one rectangle, so only one may be active at a time; the two-stop list
    // starts.
    p.object().setActive(k == 0);
    panels.emplace_back(&p.object());
  }
  // Locked: a banner over the list's foot, with the padlock and a word.
  {
    // Created after the lists, so it draws over their lowest 40 units.
    auto& banner = uiRect(s, card.object(), "LockedBanner", Anchor{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}},
                          {0.f, 96.f}, {-40.f, 40.f});
    uiImage(banner.object(), {0.75f, 0.16f, 0.13f, 0.95f});
    uiLabel(s, banner.object(), "Text", "LOCKED \u2014 finish the route before it", 15.f, Alignment::MiddleCenter,
            kInkLight);
    banner.object().setActive(false);
    lockers.emplace_back(&banner.object());
  }
  // Previous, depart, next along the card's foot.
  auto& prev = uiButton(s, card.object(), "ButtonPreviousMission", "\u25C0", 30.f, at({0.f, 0.f}), {20.f, 18.f},
                        {72.f, 72.f}, kArrow, kInkLight);
  onClick(prev, controller, "OnLeftButtonClick");
  auto& next = uiButton(s, card.object(), "ButtonNextMission", "\u25B6", 30.f, at({1.f, 0.f}), {-20.f, 18.f},
                        {72.f, 72.f}, kArrow, kInkLight);
  onClick(next, controller, "OnRightButtonClick");
  // The width is what the arrows leave: 430 less two margins of 20, two arrows of 72 and two gaps
  // of 12 is 222. Change those sizes together.
  auto& depart = uiButton(s, card.object(), "ButtonDepartNow", "DEPART  \u25B6", 24.f, at({0.5f, 0.f}), {0.f, 18.f},
                          {kCardWidth - 2.f * 20.f - 2.f * 72.f - 2.f * 12.f, 72.f}, kGo, kInkLight);
  onClick(depart, controller, "OnDepartNowButtonClick");
  depart.object().setActive(false);

  auto& m = controller.addComponent<MainMenuController>();
  // The strip is passed twice, as the rectangle and as the parent object of the bus buttons, which
  // are its only children here and stand in busLooks() order.
  m.ContentsView = &strip;
  m.contentButtons = &buttons;
  m.machineName = &machine;
  m.travelPlanner = &headline;
  m.StationList = panels;
  m.lockers = lockers;
  m.departNowButton = &depart.object();
  m.MenuUI = &ui;
  return out;
}

}  // namespace content
