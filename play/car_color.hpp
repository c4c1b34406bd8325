#pragma once
// Picks a body material by the number in the object's name ("Car 3" → element 3).
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class CarColor : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Material>> listOfMaterial;
  engine::Ref<engine::MeshRenderer> meshRenderer;

  void onStart() override;
};
