#pragma once
#include <string>

#include "app/options.hpp"

namespace engine {
class Registry;
class SceneManager;
}

// Every component type of the game, one call per folder, and the layers it names.
void registerAllComponents(engine::Registry& r);
// The build's scenes: code-built ones and the scene files of the data folder.
void registerScenes(engine::SceneManager& scenes, const std::string& dataDir);
// The scene the game opens when --scene is not given.
std::string defaultSceneName(const engine::SceneManager& scenes);
// Window, renderer, input, widgets and audio (null parts when headless).
// False with `error` set when a display was asked for and none could be opened.
bool setupPlatform(const AppOptions& o, std::string& error);
// Called once the last frame ran: screenshot, figures.
void finishPlatform(const AppOptions& o);
