// Every string the UI shows has its glyphs in the UI font: the texts of the
// built game scene, and the lines the driver's guide writes while driving.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/widgets/font.hpp"
#include "play/driver_guide.hpp"

namespace {

void collectTexts(const nlohmann::json& objects, std::vector<std::pair<std::string, std::string>>& out,
                  const std::string& path) {
  for (const nlohmann::json& o : objects) {
    const std::string here = path + "/" + o.value("name", "Object");
    if (o.contains("components"))
      for (const nlohmann::json& c : o["components"])
        if (c.value("type", "") == "Text" && c.contains("fields") && c["fields"].contains("text"))
          out.emplace_back(here, c["fields"]["text"].get<std::string>());
    if (o.contains("children")) collectTexts(o["children"], out, here);
  }
}

TEST(UiGlyphs, EveryShownStringHasItsGlyphsInTheFont) {
  std::string err;
  auto font = engine::Font::load(std::string(STOPLINE_DATA_DIR) + "/fonts/DejaVuSans.ttf", &err);
  ASSERT_TRUE(font) << err;
  std::ifstream in(std::string(STOPLINE_DATA_DIR) + "/scenes/GameScene.json");
  ASSERT_TRUE(in);
  const nlohmann::json scene = nlohmann::json::parse(in);
  std::vector<std::pair<std::string, std::string>> texts;
  collectTexts(scene["objects"], texts, "");
  ASSERT_GT(texts.size(), 50u);
  // What the guide writes at run time, in each of its forms.
  for (float d : {250.f, 1500.f, 2.f, -6.f, 40.f})
    for (float v : {0.f, 3.f}) texts.emplace_back("DriverGuide", DriverGuide::dockingLine(d, v));
  texts.emplace_back("DriverGuide", route_records::formatTime(3725.f));
  size_t checked = 0;
  for (const auto& [where, text] : texts)
    for (uint32_t cp : engine::decodeUtf8(text)) {
      if (cp == '\n' || cp == ' ') continue;
      ++checked;
      EXPECT_TRUE(font->hasGlyph(cp)) << where << ": U+" << std::hex << std::uppercase << cp << " in \"" << text
                                      << "\" shows as an empty box";
    }
  EXPECT_GT(checked, 500u);
}

}  // namespace
