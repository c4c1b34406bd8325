#include "engine/render/render_registration.hpp"

#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/resources.hpp"
#include "engine/render/texture.hpp"

namespace engine {

namespace {
std::string refName(const Json& ref, const char* kind) {
  if (ref.is_string()) return ref.get<std::string>();
  if (ref.is_object() && ref.contains("name") && ref["name"].is_string()) return ref["name"].get<std::string>();
  throw FieldError(std::string("expected a ") + kind + " reference {\"name\": \"...\"}");
}

void registerTextureKind(Registry& r) {
  r.addAssetKind({Texture::kAssetKind,
                  [](const Json& ref, FieldReader&) -> std::shared_ptr<void> {
                    return Engine::get().resources().texture(refName(ref, "texture"));
                  },
                  [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
                    auto* t = static_cast<const Texture*>(a.get());
                    if (!t || t->name().empty()) return nullptr;  // made in code: nothing to name
                    return Json{{"name", t->name()}};
                  }});
}
}  // namespace

void registerRenderComponents(Registry& r) { registerTextureKind(r); }

}  // namespace engine
