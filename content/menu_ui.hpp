#pragma once
// The garage menu: the bus carousel along the bottom, the selected bus's name,
// the travel planner card with its station panels and lock markers, the
// previous/next mission arrows, the depart button and a quit button.
#include <vector>

#include "engine/scene.hpp"

namespace content {

struct BuiltBus;

struct MenuUi {
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* menuUI = nullptr;  // hidden at departure, shown on return
  engine::SceneObject* controller = nullptr;  // "MainMenuController"
};

// `buses` in catalogue order; the controller object gets the MainMenuController.
MenuUi buildMenuUi(engine::Scene& s);

}  // namespace content
