#include "tests/ui/menu_scene.hpp"

using namespace menutest;

TEST_F(MenuScene, StartUpSelectsTheStoredBusOrFallsBackToTheUrbanBus) {
  struct Case {
    const char* stored;  // null: first run, nothing stored
    const char* expected;
  } cases[] = {{nullptr, "URBAN_NEW_YORK_BUS"},
               {"  SCHOOL_BUS \t", "SCHOOL_BUS"},
               {"GONE_BUS", "URBAN_NEW_YORK_BUS"},
               {"   ", "URBAN_NEW_YORK_BUS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(nothing stored)");
    build(c.stored);
    frame();
    ASSERT_TRUE(menu->lastSelectedButton);
    EXPECT_EQ(menu->lastSelectedButton->name(), c.expected);
    EXPECT_TRUE(selectedImageOn(c.expected));
    EXPECT_EQ(store().getString(MainMenuController::kLastSelectedVehicle), c.expected);
    EXPECT_EQ(menu->machineName->text, config(c.expected).vehicleName);
    EXPECT_TRUE(menu->departNowButton->activeSelf());
    EXPECT_FALSE(stopPoints->activeSelf());
    // Centred: half the viewport's width less the button's position in the strip.
    const float x = buttons[c.expected]->component<engine::LayoutRect>()->localPivotPosition().x;
    EXPECT_FLOAT_EQ(strip->anchoredPosition.x, 400.f - x);
    EXPECT_FLOAT_EQ(strip->anchoredPosition.y, 7.f);
    // The bus is the vehicle manager's current one, and the camera hangs on its viewpoint.
    EXPECT_EQ(manager->currentVehicle(), buses[c.expected]);
    EXPECT_EQ(camera->transform().parent(), buses[c.expected]->transform().findDescendant("View"));
    EXPECT_EQ(camera->fieldOfView, 40.f);
    EXPECT_FALSE(follow->enabled());
  }
}

TEST_F(MenuScene, SelectingABusMovesTheHighlightAndKeepsOthersAlone) {
  frame();
  buttons["TRAVEL_RED_BUS"]->transform().findChild("Selected")->object().component<engine::Image>()->setEnabled(true);
  menu->OnScrollBarButtonClick(buttons["SCHOOL_BUS"]);
  EXPECT_FALSE(selectedImageOn("URBAN_NEW_YORK_BUS"));
  EXPECT_TRUE(selectedImageOn("SCHOOL_BUS"));
  EXPECT_TRUE(selectedImageOn("TRAVEL_RED_BUS"));  // not the menu's highlight: untouched
  EXPECT_EQ(menu->GetActiveVehicle(), &config("SCHOOL_BUS"));
  EXPECT_EQ(manager->currentVehicle(), buses["SCHOOL_BUS"]);
  EXPECT_FALSE(buses["URBAN_NEW_YORK_BUS"]->activeSelf());  // only the selected bus stands in the garage
  EXPECT_EQ(menu->travelPlanner->text, "Travel Planner - Route #1 of 1");

  // The same bus twice: still its viewpoint, field of view 40, follow camera off.
  menu->OnScrollBarButtonClick(buttons["SCHOOL_BUS"]);
  EXPECT_EQ(camera->transform().parent(), buses["SCHOOL_BUS"]->transform().findDescendant("View"));
  EXPECT_EQ(camera->transform().position(), buses["SCHOOL_BUS"]->transform().findDescendant("View")->position());
  EXPECT_EQ(camera->fieldOfView, 40.f);
  EXPECT_FALSE(follow->enabled());

  // A missing or nameless button is ignored.
  menu->OnScrollBarButtonClick(nullptr);
  buttons["TRAVEL_RED_BUS"]->setName("  ");
  menu->OnScrollBarButtonClick(buttons["TRAVEL_RED_BUS"]);
  EXPECT_EQ(menu->GetActiveVehicle(), &config("SCHOOL_BUS"));
}

TEST_F(MenuScene, PlannerShowsTheMissionCardsMarkersAndNames) {
  stops[6]->stopHere = true;  // left over from an earlier mission
  stops[6]->stopDone = true;
  stops[6]->stopSign->setActive(true);
  frame();  // shows mission 1 of the urban bus: stations 1, 3, 5 with flags 1, 0, 1
  EXPECT_EQ(menu->travelPlanner->text, "Travel Planner - Route #1 of 3");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(panel(k).activeSelf(), k == 1) << "panel " << k;
  EXPECT_TRUE(cardOn(1, 0));
  EXPECT_FALSE(cardOff(1, 0));
  EXPECT_FALSE(cardOn(1, 1));  // a station shown as off keeps its name
  EXPECT_TRUE(cardOff(1, 1));
  EXPECT_EQ(cardText(1, 0), "W\nest Gate");
  EXPECT_EQ(cardText(1, 1), "E\nlm St.\n\nMarket");
  EXPECT_EQ(cardText(1, 2), "Oak St");
  for (auto& l : menu->lockers) EXPECT_FALSE(l->activeSelf());
  EXPECT_EQ(menu->startWaypoint.get(), wp[1]);
  EXPECT_EQ(menu->endWaypoint.get(), wp[5]);
  ASSERT_TRUE(menu->currentMissionConfig);
  EXPECT_EQ(menu->currentMissionConfig->MissionNumber, 1);
  EXPECT_EQ(store().getString(VehicleConfig::kActualTrainName), "URBAN_NEW_YORK_BUS");
  EXPECT_EQ(store().getInt(VehicleConfig::kActualMissionNumber, -5), 0);
  // Every stop of the city lost its marks.
  EXPECT_FALSE(stops[6]->stopHere);
  EXPECT_FALSE(stops[6]->stopDone);
  EXPECT_FALSE(stops[6]->stopSign->activeSelf());

  // Mission 2 (stations 3, 2, 4, 5) is locked and has two stations without a stop.
  menu->OnRightButtonClick();
  EXPECT_EQ(menu->travelPlanner->text, "Travel Planner - Route #2 of 3");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(panel(k).activeSelf(), k == 2) << "panel " << k;
  for (auto& l : menu->lockers) EXPECT_TRUE(l->activeSelf());
  EXPECT_EQ(cardText(2, 0), "E\nlm St.\n\nMarket");
  EXPECT_EQ(cardText(2, 1), "unset");  // no stop at that waypoint: the card keeps its text
  EXPECT_EQ(menu->startWaypoint.get(), wp[3]);
  ASSERT_TRUE(menu->currentMissionConfig);  // a locked mission is still the one on show
  EXPECT_EQ(menu->currentMissionConfig->MissionNumber, 2);
}

TEST_F(MenuScene, BrowsingStopsAtBothEnds) {
  frame();
  VehicleConfig& urban = config("URBAN_NEW_YORK_BUS");
  const std::string key = VehicleConfig::selectedKey("URBAN_NEW_YORK_BUS");
  for (int i = 0; i < 4; ++i) menu->OnRightButtonClick();
  EXPECT_EQ(menu->currentMissionConfig->MissionNumber, 3);
  EXPECT_EQ(menu->travelPlanner->text, "Travel Planner - Route #3 of 3");
  EXPECT_EQ(urban.actual_mission_number, 2);
  EXPECT_EQ(store().getInt(key), 3);  // one past the end is stored, as the catalogue does
  for (int i = 0; i < 5; ++i) menu->OnLeftButtonClick();
  EXPECT_EQ(menu->currentMissionConfig->MissionNumber, 1);
  EXPECT_EQ(store().getInt(key), -1);
}

TEST_F(MenuScene, BusWithoutMissionsShowsNoneAndCannotDepart) {
  frame();
  menu->OnScrollBarButtonClick(buttons["TRAVEL_RED_BUS"]);
  EXPECT_EQ(menu->GetActiveVehicle(), &config("TRAVEL_RED_BUS"));
  EXPECT_FALSE(menu->currentMissionConfig);
  EXPECT_FALSE(menu->startWaypoint);
  EXPECT_EQ(menu->travelPlanner->text, "Travel Planner - No routes");
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(panel(k).activeSelf());
  for (auto& l : menu->lockers) EXPECT_TRUE(l->activeSelf());
  menu->OnRightButtonClick();
  menu->OnLeftButtonClick();
  menu->OnDepartNowButtonClick();
  EXPECT_EQ(MainMenuController::gameStatus, GameStatus::main_menu);
  EXPECT_TRUE(menuUI->activeSelf());
}

TEST_F(MenuScene, UpdateVehiclesRefreshesTheSelectionButNotThePlanner) {
  frame();
  menu->OnScrollBarButtonClick(buttons["SCHOOL_BUS"]);
  menu->travelPlanner->text = "kept";
  store().remove(MainMenuController::kLastSelectedVehicle);
  MainMenuController::UpdateVehicles();
  EXPECT_EQ(menu->travelPlanner->text, "kept");
  EXPECT_TRUE(selectedImageOn("SCHOOL_BUS"));
  EXPECT_EQ(store().getString(MainMenuController::kLastSelectedVehicle), "SCHOOL_BUS");
  EXPECT_TRUE(config("TRAVEL_RED_BUS").owned);
}

TEST_F(MenuScene, BackKeyQuitsInTheGarageOnly) {
  frame();
  MainMenuController::gameStatus = GameStatus::game_play;
  menu->OnDeviceBackButtonClicked();
  EXPECT_FALSE(engine::Engine::get().quitRequested());
  MainMenuController::gameStatus = GameStatus::main_menu;
  menu->OnDeviceBackButtonClicked();
  EXPECT_TRUE(engine::Engine::get().quitRequested());
}
