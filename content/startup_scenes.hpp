#pragma once
// The scenes a run starts with: the splash picture with the game's name, and
// the loading screen with its percentage and bar. Built at build time into the
// data folder with their pictures and the display bitmap font.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.hpp"

namespace engine {
class Texture;
struct Sprite;
}  // namespace engine

namespace content {

struct StartupArt {
  std::shared_ptr<engine::Texture> poster;       // the city at dusk with a bus
  std::shared_ptr<engine::Texture> dark;         // the fade overlay's picture
  std::shared_ptr<engine::Texture> avatar;       // the default player picture
  std::shared_ptr<engine::Texture> displayFont;  // sprite sheet of the display font
  std::vector<std::shared_ptr<engine::Sprite>> displayGlyphs;  // named by character code
};

// `boldFontFile`: the TrueType face the display font is rasterised from.
StartupArt makeStartupArt(const std::string& boldFontFile);
void buildSplashScene(engine::Scene& s, const StartupArt& art);
void buildLoadingScene(engine::Scene& s, const StartupArt& art);
// The kit's hub template, its loading scene "LoadingScene" and its permission screen.
void buildHubTemplate(engine::Scene& s, const StartupArt& art);
void buildKitLoadingScene(engine::Scene& s, const StartupArt& art);
void buildPermissionScene(engine::Scene& s, const StartupArt& art);

// Writes the pictures, the scenes "Splash", "Loading", "LoadingScene" and
// "Permissions" and the template "VantuTools" into `dataDir`.
bool writeStartupContent(const std::string& dataDir, std::string& error);

}  // namespace content
