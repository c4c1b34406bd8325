/*
 * Sets the car's material once at start, from the number that is the second word of the object's
 * name.
 */
#include "play/car_color.hpp"

#include <charconv>
#include <string>

#include "engine/log.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_object.hpp"

void CarColor::onStart() {
  const std::string& name = object().name();
  const size_t first = name.find(' ');
  // A name without a space asks for no material, so the renderer keeps its own and nothing is
  // logged.
  if (first == std::string::npos) return;
  // The second of the words the name splits into at single spaces.
  const size_t end = name.find(' ', first + 1);
  const std::string word = name.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
  int index = -1;
  const auto r = std::from_chars(word.data(), word.data() + word.size(), index);
  // The whole word must be a number within the list: "3a" stops before its end, and an empty word
  // from a double space fails to parse.
  if (r.ec != std::errc() || r.ptr != word.data() + word.size() || index < 0 ||
      static_cast<size_t>(index) >= listOfMaterial.size()) {
    engine::logError("CarColor: \"" + name + "\" names no material of " + std::to_string(listOfMaterial.size()));
    return;
  }
  if (engine::MeshRenderer* m = meshRenderer.get()) m->setMaterial(listOfMaterial[static_cast<size_t>(index)]);
}
