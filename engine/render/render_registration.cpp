/*
 * Teaches the registry how to read and write the render assets and components found in scene data.
 * Textures, meshes and materials are registered as asset kinds, each with a reader that turns a
 * JSON reference into an object and a writer that does the reverse. Textures and meshes also have
 * a preload step, which hands back a job for a worker; the reader later picks up the result
 * through preloaded() and otherwise loads the asset itself. Named assets go through the engine's
 * resource store, so references to one name can share one object. Bad data is reported by throwing
 * FieldError.
 */
#include "engine/render/render_registration.hpp"

#include <filesystem>
#include <fstream>

#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/lighting.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/screen_picture.hpp"
#include "engine/render/texture.hpp"
#include "engine/resources.hpp"

namespace engine {

namespace {
// Accepts both spellings of a reference, "Glass" and {"name": "Glass"}. Other fields of the object
// are ignored here; kind only serves the error text.
std::string refName(const Json& ref, const char* kind) {
  if (ref.is_string()) return ref.get<std::string>();
  if (ref.is_object() && ref.contains("name") && ref["name"].is_string()) return ref["name"].get<std::string>();
  throw FieldError(std::string("expected a ") + kind + " reference {\"name\": \"...\"}");
}

void registerTextureKind(Registry& r) {
  AssetKind k{Texture::kAssetKind,
              [](const Json& ref, FieldReader& reader) -> std::shared_ptr<void> {
                auto& res = Engine::get().resources();
                const std::string name = refName(ref, "texture");
                // A picture decoded ahead of time still has to be entered in the store under its
                // name; without one, the store is asked for the texture by name.
                if (auto t = std::static_pointer_cast<Texture>(reader.preloaded())) return res.addTexture(name, t);
                return res.texture(name);
              },
              [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
                auto* t = static_cast<const Texture*>(a.get());
                if (!t || t->name().empty()) return nullptr;  // made in code: nothing to name
                return Json{{"name", t->name()}};
              }};
  // Decoded on the worker even when headless: it costs the builder nothing there, and a
  // picture read in the first frame (the minimap's) is not decoded in that frame.
  k.preload = [](const Json& entry) -> AssetKind::PreloadJob {
    auto& res = Engine::get().resources();
    const std::string name = refName(entry, "texture");
    // An empty job means there is nothing to do ahead of time. A refused name is not reported
    // here; that is left to the reader.
    if (!Resources::safeName(name) || res.hasTexture(name)) return {};
    std::string path = res.resolve("textures/" + name + ".png");
    if (path.empty()) return {};
    // Costed, so that a large picture (the minimap's alone takes longer than all
    // the meshes on one worker) is not begun last.
    const uint64_t cost = Texture::pngPixelBytes(path);
    // The path is moved into the job, so the cost has to be worked out before this statement.
    return {[path = std::move(path)] { return Texture::loadPng(path); }, cost};
  };
  r.addAssetKind(std::move(k));
}

// The file of a named mesh: the tools' binary form first, then the written one.
std::string meshPath(const Resources& res, const std::string& name) {
  std::string path = res.resolve("meshes/" + name + ".mesh");
  // An empty path is how resolve() turns a name down, and this check stops the lookup before the
  // file system is asked.
  if (path.empty()) throw FieldError("mesh name '" + name + "' refused");
  std::error_code ec;
  // The error_code form keeps a file system error from throwing. When neither file exists the
  // .json path is returned, and loadFile then reports that it cannot be opened.
  if (!std::filesystem::exists(path, ec)) path = res.resolve("meshes/" + name + ".json");
  return path;
}

// {"primitive": "box"} or {"name": "NAME"} for meshes/NAME.mesh or .json; both shared.
void registerMeshKind(Registry& r) {
  AssetKind k{Mesh::kAssetKind,
              [](const Json& ref, FieldReader& reader) -> std::shared_ptr<void> {
                auto& res = Engine::get().resources();
                if (ref.is_object() && ref.contains("primitive")) {
                  if (!ref["primitive"].is_string()) throw FieldError("primitive must be a name");
                  const std::string p = ref["primitive"].get<std::string>();
                  // The "primitive:" prefix keeps the generated box apart from a mesh file that is
                  // also named box.
                  auto m = res.shared("mesh", "primitive:" + p, [&] { return Mesh::primitive(p); });
                  if (!m) throw FieldError("unknown primitive '" + p + "'");
                  return m;
                }
                const std::string name = refName(ref, "mesh");
                return res.shared("mesh", name, [&]() -> std::shared_ptr<void> {
                  // Null when nothing was preloaded or the worker's load failed. Loading again
                  // here gets the reason as text, which the worker's call does not ask for.
                  auto m = std::static_pointer_cast<Mesh>(reader.preloaded());
                  if (!m) {
                    std::string error;
                    m = Mesh::loadFile(meshPath(res, name), &error);
                    if (!m) throw FieldError(error);
                  }
                  // The writer below looks the mesh up by this name, so without it a loaded mesh
                  // could not be written as a reference.
                  m->name = name;
                  return m;
                });
              },
              [](const std::shared_ptr<void>& a, FieldWriter&) -> Json {
                auto* m = static_cast<const Mesh*>(a.get());
                auto& res = Engine::get().resources();
                // The maker returns null, so this only asks what the store holds under the key.
                // Comparing pointers, not names, matters: a different mesh that happens to be
                // called "box" must not be written as the primitive.
                if (res.shared("mesh", "primitive:" + m->name, [] { return nullptr; }) == a)
                  return Json{{"primitive", m->name}};
                // A mesh that is unnamed, or is not the very object stored under its name, is
                // written as null because a name would not lead back to it.
                if (m->name.empty() || res.shared("mesh", m->name, [] { return nullptr; }) != a) return nullptr;
                return Json{{"name", m->name}};
              }};
  k.preload = [](const Json& entry) -> AssetKind::PreloadJob {
    // Primitives are generated from code when the reference is read, so there is no file to fetch.
    if (entry.contains("primitive")) return {};
    auto& res = Engine::get().resources();
    const std::string name = refName(entry, "mesh");
    if (res.shared("mesh", name, [] { return nullptr; })) return {};  // loaded already
    // The file is looked for on the worker too: the city names hundreds.
    return [&res, name] { return Mesh::loadFile(meshPath(res, name)); };
  };
  r.addAssetKind(std::move(k));
}

// Three numbers leave alpha at 1, so [0.2, 0.4, 0.6] reads as (0.2, 0.4, 0.6, 1). Values are not
// clamped, which lets a colour go above 1.
Color readColor(const Json& j, const char* what) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw FieldError(std::string(what) + ": expected [r, g, b(, a)]");
  Color c(1.f);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw FieldError(std::string(what) + ": expected numbers");
    c[static_cast<int>(i)] = j[i].get<float>();
  }
  return c;
}

// Changes only the fields present in j; the others keep the values m already has. An unknown field
// throws, so a misspelt one is reported instead of being silently dropped.
void readMaterial(Material& m, const Json& j, FieldReader& r) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    // Skipped here because the name comes from the reference, set by the caller; a name inside a
    // material file has no effect.
    if (k == "name") continue;
    if (k == "color") m.color = readColor(v, "color");
    else if (k == "emission") m.emission = readColor(v, "emission");
    else if (k == "transparent") Codec<bool>::read(m.transparent, v, r);
    else if (k == "unlit") Codec<bool>::read(m.unlit, v, r);
    else if (k == "textureScale") Codec<Vec2>::read(m.textureScale, v, r);
    else if (k == "textureOffset") Codec<Vec2>::read(m.textureOffset, v, r);
    else if (k == "texture") Codec<std::shared_ptr<Texture>>::read(m.texture, v, r);
    else if (k == "colors") {
      if (!v.is_object()) throw FieldError("colors: expected {\"name\": [r, g, b, a]}");
      for (auto c = v.begin(); c != v.end(); ++c) m.setColor(c.key(), readColor(c.value(), c.key().c_str()));
    } else throw FieldError("unknown material field '" + k + "'");
  }
}

// {"name": "Glass"}: the shared material of that name (materials/Glass.json when
// first asked). A reference with more fields defines it on first use.
void registerMaterialKind(Registry& r) {
  r.addAssetKind(
      {Material::kAssetKind,
       [](const Json& ref, FieldReader& reader) -> std::shared_ptr<void> {
         if (!ref.is_object() && !ref.is_string()) throw FieldError("expected a material");
         // Builds one material. An object such as {"name": "Glass", "unlit": true} has two fields,
         // so it is complete as it stands and no file is opened; "Glass" or {"name": "Glass"}
         // takes its fields from materials/Glass.json.
         auto make = [&]() -> std::shared_ptr<void> {
           auto m = std::make_shared<Material>();
           if (ref.is_object()) readMaterial(*m, ref, reader);
           if (ref.is_string() || ref.size() == 1) {
             // Only a name: the definition lives in the data folder.
             const std::string name = refName(ref, "material");
             const std::string path = Engine::get().resources().resolve("materials/" + name + ".json");
             std::ifstream in(path, std::ios::binary);
             if (path.empty() || !in) throw FieldError("no material '" + name + "'");
             Json def;
             try {
               def = Json::parse(in);
             } catch (const std::exception& e) {
               throw FieldError("material file '" + path + "': " + e.what());
             }
             if (!def.is_object()) throw FieldError("material file '" + path + "' is not an object");
             // Textures named in the file are read with the same reader as the reference that led
             // here.
             readMaterial(*m, def, reader);
           }
           if (ref.is_object() && ref.contains("name")) m->name = refName(ref, "material");
           if (ref.is_string()) m->name = ref.get<std::string>();
           return m;
         };
         const bool named = ref.is_string() || ref.contains("name");
         // An unnamed definition is built anew for each reference, so two equal ones give two
         // separate materials and changing one leaves the other alone.
         return named ? Engine::get().resources().shared("material", refName(ref, "material"), make) : make();
       },
       [](const std::shared_ptr<void>& a, FieldWriter& w) -> Json {
         auto* m = static_cast<const Material*>(a.get());
         // Writes the values themselves even for a named material, so the output has several
         // fields and reads back as a definition, without the material file.
         Json j = {{"color", Json::array({m->color.r, m->color.g, m->color.b, m->color.a})},
                   {"emission", Json::array({m->emission.r, m->emission.g, m->emission.b, m->emission.a})},
                   {"transparent", m->transparent},
                   {"unlit", m->unlit},
                   {"textureScale", Json::array({m->textureScale.x, m->textureScale.y})},
                   {"textureOffset", Json::array({m->textureOffset.x, m->textureOffset.y})}};
         if (!m->name.empty()) j["name"] = m->name;
         // The texture goes out as a reference made by the writer, not as pixels.
         if (m->texture) j["texture"] = w.assetRef(Texture::kAssetKind, m->texture);
         return j;
       }});
}
}  // namespace

// Connects the names used in data with the C++ members. The quoted names are independent of the
// member names, so a member can be renamed in C++ alone, while a changed string no longer matches
// data written with the old one.
void registerRenderComponents(Registry& r) {
  registerTextureKind(r);
  registerMeshKind(r);
  registerMaterialKind(r);
  // The numbers are written out by hand and have to follow the values of ClearMode if that enum is
  // reordered.
  r.enumeration<ClearMode>("ClearMode", {{"sky", 0}, {"color", 1}, {"depthOnly", 2}, {"nothing", 3}});
  r.type<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("keepWidthAspect", &Camera::keepWidthAspect)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("depth", &Camera::depth)
      .field("clearMode", &Camera::clearMode)
      .field("clearColor", &Camera::clearColor)
      .field("cullingMask", &Camera::cullingMask)
      .field("viewport", &Camera::viewport)
      .field("isMain", &Camera::isMain);
  r.type<ScreenPicture>("ScreenPicture")
      .field("texture", &ScreenPicture::texture)
      .field("color", &ScreenPicture::color)
      .field("pixelInset", &ScreenPicture::pixelInset);
  // Visibility and its watch flag are left out: they are state of the running renderer, not part
  // of the scene's description.
  r.type<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("materials", &MeshRenderer::materials)
      .field("isStatic", &MeshRenderer::isStatic);
  r.type<LineRenderer>("LineRenderer")
      .field("positions", &LineRenderer::positions)
      .field("width", &LineRenderer::width)
      .field("color", &LineRenderer::color)
      .field("useWorldSpace", &LineRenderer::useWorldSpace);
  r.type<DirectionalLight>("DirectionalLight")
      .field("color", &DirectionalLight::color)
      .field("intensity", &DirectionalLight::intensity);
  // These defaults are repeated in LightingState for scenes that have no such component, so a
  // changed default belongs in both places.
  r.type<SceneLighting>("SceneLighting")
      .field("ambientColor", &SceneLighting::ambientColor)
      .field("fog", &SceneLighting::fog)
      .field("fogColor", &SceneLighting::fogColor)
      .field("fogStart", &SceneLighting::fogStart)
      .field("fogEnd", &SceneLighting::fogEnd)
      .field("skyTopColor", &SceneLighting::skyTopColor)
      .field("skyHorizonColor", &SceneLighting::skyHorizonColor);
}

}  // namespace engine
