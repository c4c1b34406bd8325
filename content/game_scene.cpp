/*
 * Assembles the playable scene in one pass and returns handles to what it made. buildGameScene
 * builds the city first, since the garage, the traffic and the passenger spawners work on its
 * objects. The camera comes before the garage and the HUD, which are given it or its follow
 * component. The menu and the HUD come before the guide, the dialogs and the controllers, which
 * are wired to their objects. Meshes and textures gathered on the way end up in the returned
 * GameScene.
 */
#include "content/game_scene.hpp"

#include "bus/device_back_button.hpp"
#include "bus/hud_binding.hpp"
#include "bus/keyboard_controller.hpp"
#include "content/bus_models.hpp"
#include "content/dialogs_ui.hpp"
#include "content/guide_ui.hpp"
#include "content/hud.hpp"
#include "content/hud_instruments.hpp"
#include "content/menu_ui.hpp"
#include "content/passengers.hpp"
#include "content/traffic_content.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "play/city_sounds.hpp"
#include "play/game_controller.hpp"
#include "play/game_sounds.hpp"
#include "ui/camera_menu_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"

namespace content {
namespace {

using engine::SceneObject;

SceneObject& mainCamera(engine::Scene& s, const CityLayout& c) {
  SceneObject& o = s.createObject("Main Camera");
  // Position and yaw come from the layout; the tilt is fixed here.
  o.transform().setPositionAndRotation(c.garage.menuCamera.pos,
                                       engine::quatFromEuler({8.f, c.garage.menuCamera.yaw, 0.f}));
  auto& cam = o.addComponent<engine::Camera>();
  cam.isMain = true;
  cam.fieldOfView = 40.f;
  // A 4:3 tablet sees as much of the garage's bus and of the road as a 16:9 screen.
  cam.keepWidthAspect = 16.f / 9.f;
  cam.farClip = 900.f;
  auto& follow = o.addComponent<vehicle::FollowCamera>();
  // Above the sea's surface even when the bus goes under it.
  follow.lowestHeight = c.coast.waterLevel + 1.f;
  // Starts switched off so that the camera keeps the garage viewpoint set above.
  follow.setEnabled(false);
  follow.glassMaterial = busGlassMaterial();
  return o;
}

// Puts one bus per entry of busLooks in the garage and registers it with the VehicleManager. Needs
// out.city filled, with a "Bays" child under its garage, and a camera that already has its
// FollowCamera.
void garage(engine::Scene& s, const CityLayout& c, GameScene& out, SceneObject& camera) {
  SceneObject& bays = out.city.garage->transform().findChild("Bays")->object();
  SceneObject& fleet = s.createObject("Buses", &out.city.garage->transform());
  SceneObject& managerObj = s.createObject("VehicleManager");
  auto& manager = managerObj.addComponent<vehicle::VehicleManager>();
  const auto& looks = busLooks();
  for (size_t i = 0; i < looks.size(); ++i) {
    // Bays are numbered from 1 and looks from 0, so looks[0] takes "Bay1". A look without a bay of
    // its own stands at the layout's showcase pose.
    engine::Transform* bay = bays.transform().findChild("Bay" + std::to_string(i + 1));
    const Pose pose{bay ? bay->position() : c.garage.showcase.pos,
                    bay ? bay->eulerAngles().y : c.garage.showcase.yaw};
    BuiltBus b = buildBus(s, looks[i], fleet.transform(), pose, out.meshes);
    out.buses.push_back(b.bus);
    manager.vehicles.emplace_back(b.bus);
    // Pushed even when null, so that an index means the same bus here and in vehicles. Null marks
    // a bus that is its own holder; otherwise the entry is the separate holder, the object
    // switched off below.
    manager.switchObjects.emplace_back(b.holder == b.bus ? nullptr : b.holder);
    // Only the selected bus stands in the garage; the menu switches the others on as chosen.
    b.holder->setActive(false);
  }
  manager.followCamera = camera.component<vehicle::FollowCamera>();
}

// The bed of sound under everything: far traffic, and wind off the sea.
void cityAmbience(engine::Scene& s, const CityLayout& c) {
  SceneObject& o = s.createObject("CityAmbience");
  auto& hum = o.addComponent<engine::AudioSource>();
  hum.clip = sounds::clip(sounds::kCityHum);
  hum.loop = true;
  auto& wind = o.addComponent<engine::AudioSource>();
  wind.clip = sounds::clip(sounds::kSeaWind);
  wind.loop = true;
  auto& a = o.addComponent<CityAmbience>();
  a.hum = &hum;
  a.wind = &wind;
  // One amplitude below the coast's base line: a baseX of 500 with an amplitude of 40 would give
  // 460.
  a.seaEdgeX = c.coast.baseX - c.coast.amplitude;
}

}  // namespace

GameScene buildGameScene(engine::Scene& s, const CityLayout& c) {
  GameScene out;
  out.city = buildCityScene(s, c);
  SceneObject& camera = mainCamera(s, c);
  garage(s, c, out, camera);

  buildRoadRules(s, c, out.meshes);
  buildTraffic(s, c, out.city, out.meshes);

  const PassengerTemplates people = makePassengerTemplates(out.meshes);
  wireSpawners(out.city.stops, people);

  MenuUi menu = buildMenuUi(s);
  Hud hud = buildHud(s, camera);
  buildGuide(s, hud, menu);
  buildDialogs(s, hud, menu);

  // The route minimap: the map picture and icons, painted onto the HUD's raw image and the 3D line.
  MapTextures maps = makeMapTextures(c);
  SceneObject& line = s.createObject("RouteLine");
  // validateGameContent looks for this tag and reports an error when no object carries it.
  line.setTag("LineRenderer");
  auto& lr = line.addComponent<engine::LineRenderer>();
  lr.width = 1.4f;
  lr.color = {0.93f, 0.12f, 0.72f, 0.9f};
  SceneObject& painterObj = s.createObject("DrawMiniMapTexture");
  auto& painter = painterObj.addComponent<DrawMiniMapTexture>();
  painter.sourceImage = maps.map;
  painter.stopIcon = maps.stopIcon;
  painter.stopDoneIcon = maps.stopDoneIcon;
  painter.destinyImage = hud.minimap;
  painter.lineRenderer = &lr;
  // The painter's source picture is also the first one shown, so the minimap has a texture from
  // the start.
  hud.minimap->texture = maps.map;
  // This assigns the whole list, so it has to come before the insertions below; entries added
  // earlier would be lost.
  out.textures = {maps.map, maps.stopIcon, maps.stopDoneIcon};
  const UiTextures& ui = uiTextures();
  out.textures.insert(out.textures.end(), {ui.disc, ui.frame, ui.lock, ui.wheel});
  for (const auto& t : instrumentTextures()) out.textures.push_back(t);

  SceneObject& gc = s.createObject("GameController");
  auto& g = gc.addComponent<GameController>();
  // validateGameContent requires all seven of these fields to be set, so a new panel or a renamed
  // one has to be wired here as well.
  g.mainMenu = menu.menuUI;
  g.gameHUD = hud.gameHUD;
  g.mobileControl = hud.mobileControl;
  g.missionFailedPanel = hud.failedPanel;
  g.redInfoPanel = hud.redPanel;
  g.yellowInfoPanel = hud.yellowPanel;
  g.greenInfoPanel = hud.greenPanel;

  s.createObject("CameraMenuController").addComponent<CameraMenuController>();
  s.createObject("KeyboardController").addComponent<KeyboardController>();
  // Points the HUD, driver input and telemetry at each bus set up for driving.
  s.createObject("HudBinding").addComponent<HudBinding>();
  auto& back = s.createObject("DeviceBackButton").addComponent<DeviceBackButton>();
  back.action = DeviceBackButton::Action::custom;
  back.targetObject = menu.controller;
  // The handler is named by a string, so the compiler won't notice if it is renamed on the menu's
  // controller.
  back.functionTarget = "OnDeviceBackButtonClicked";
  cityAmbience(s, c);
  return out;
}

}  // namespace content
