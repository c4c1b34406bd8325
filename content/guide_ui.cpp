#include "content/guide_ui.hpp"

#include "content/hud_kit.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "play/driver_guide.hpp"

namespace content {
namespace {

using engine::Alignment;
using engine::SceneObject;

const engine::Color kBar{0.08f, 0.09f, 0.1f, 0.82f};

// A dark bar with white text, anchored at `corner` of the HUD.
engine::Text& bar(engine::Scene& s, SceneObject& parent, const std::string& name, Anchor a, engine::Vec2 pos,
                  engine::Vec2 size, const engine::Color& fill, float fontSize, SceneObject** holder) {
  auto& r = uiRect(s, parent, name, a, pos, size);
  uiImage(r.object(), fill).hitTest = false;
  auto& t = uiLabel(s, r.object(), "Text", "", fontSize, Alignment::MiddleCenter, kInkLight, true);
  if (holder) *holder = &r.object();
  return t;
}

}  // namespace

void buildGuide(engine::Scene& s, const Hud& hud, const MenuUi& menu) {
  SceneObject& h = *hud.gameHUD;
  // On an object of its own: the HUD is hidden in the garage, where the planner's line is kept.
  auto& g = s.createObject("DriverGuide").addComponent<DriverGuide>();
  // Top left, clear of the minimap on the right.
  g.nextStopText = &bar(s, h, "GuideNextStop", at({0.f, 1.f}), {16.f, -16.f}, {620.f, 44.f}, kBar, 18.f, nullptr);
  g.nextStopText->alignment = Alignment::MiddleLeft;
  SceneObject* docking = nullptr;
  // Under the mission panels' place at the top, so a short screen keeps them apart.
  g.dockingText = &bar(s, h, "GuideDocking", at({0.5f, 1.f}), {0.f, -240.f}, {520.f, 56.f},
                       {0.1f, 0.36f, 0.62f, 0.9f}, 22.f, &docking);
  g.dockingPanel = docking;
  docking->setActive(false);
  SceneObject* message = nullptr;
  g.messageText = &bar(s, h, "GuideStopServed", at({0.f, 1.f}), {16.f, -68.f}, {620.f, 44.f},
                       {0.13f, 0.52f, 0.27f, 0.92f}, 18.f, &message);
  g.messagePanel = message;
  message->setActive(false);
  SceneObject* wrong = nullptr;
  auto& w = bar(s, h, "GuideWrongWay", at({0.5f, 1.f}), {0.f, -304.f}, {560.f, 52.f}, {0.8f, 0.16f, 0.13f, 0.92f},
                20.f, &wrong);
  w.text = "\u26A0 Wrong way \u2014 turn back onto the pink route";
  g.wrongWayPanel = wrong;
  wrong->setActive(false);
  if (engine::Transform* e = hud.greenPanel->transform().findChild("Explanation"))
    g.summaryText = e->object().component<engine::Text>();
  if (engine::Transform* card = menu.menuUI->transform().findDescendant("TravelPlanner"))
    g.plannerRecord = &uiText(s, card->object(), "RouteRecord", "", 14.f, Alignment::MiddleLeft,
                              {0.22f, 0.23f, 0.26f, 1.f}, Anchor{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}}, {0.f, -40.f},
                              {-40.f, 18.f});
}

}  // namespace content
