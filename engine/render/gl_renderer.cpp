/*
 * Draws a frame in stages that share a few off-screen targets and the GL state. beginDraw picks
 * and clears the target for the 3D picture, drawCamera fills it once per camera, drawUi brings it
 * into composite_ and adds the screen-space list, and present copies composite_ to the window.
 * When neither scaling nor multisampling is wanted, the cameras draw straight into composite_. The
 * draw methods pass GL state on to one another, so each one sets or restores what the next relies
 * on.
 */
#include "engine/render/gl_renderer.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/material.hpp"

namespace engine {

namespace {
std::string glString(GLenum e) {
  // glGetString gives null when it fails, and a std::string must not be built from null.
  const auto* s = glGetString(e);
  return s ? reinterpret_cast<const char*>(s) : "";
}
}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create(std::unique_ptr<Window> window, std::string& error) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->window_ = std::move(window);
  if (!r->init(error)) return nullptr;
  return r;
}

bool GlRenderer::init(std::string& error) {
  dialect_ = currentGlDialect();
  if (!dialect_.supported()) {
    error = std::string(dialect_.es ? "OpenGL ES 3.0" : "OpenGL 3.3") + " is needed, the driver offers " +
            glString(GL_VERSION);
    return false;
  }
  info_ = {glString(GL_VENDOR), glString(GL_RENDERER), glString(GL_VERSION), glString(GL_SHADING_LANGUAGE_VERSION), 0,
           dialect_.es};
  glGetIntegerv(GL_MAX_SAMPLES, &info_.maxSamples);
  // The destructor takes a set res_ as the sign that there are GL objects to free, so this comes
  // before the first program is built. A failure after it still cleans up, as GL ignores the name
  // 0 in its delete calls.
  res_ = std::make_unique<GlResources>();

  skyProgram_ = buildProgram(dialect_, shaders::kSkyVertex, shaders::kSkyFragment, error);
  uiProgram_ = buildProgram(dialect_, shaders::kUiVertex, shaders::kUiFragment, error);
  if (!buildSurface(surface_[0], false, error) || !buildSurface(surface_[1], true, error) || !skyProgram_ ||
      !uiProgram_) {
    error = "shader build failed: " + error;
    return false;
  }
  skyInverse_ = glGetUniformLocation(skyProgram_, "uInverseViewProjection");
  skyTop_ = glGetUniformLocation(skyProgram_, "uTop");
  skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
  uiScreen_ = glGetUniformLocation(uiProgram_, "uScreen");

  // A core profile draws nothing without a bound vertex array, even for the sky, which reads no
  // attributes.
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // The vertex array remembers this index buffer binding but not the GL_ARRAY_BUFFER one, which is
  // why drawList binds only uiVbo_ again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalized: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  lines_.name = "lines";
  return true;
}

bool GlRenderer::buildSurface(SurfaceProgram& p, bool textured, std::string& error) {
  // Both programs come from one fragment source, and the define in front of it selects the
  // textured variant.
  const std::string fragment = std::string(textured ? "#define TEXTURED\n" : "") + shaders::kSurfaceFragment;
  p.id = buildProgram(dialect_, shaders::kSurfaceVertex, fragment.c_str(), error);
  if (!p.id) return false;
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.model = u("uModel");
  p.viewProjection = u("uViewProjection");
  p.normalMatrix = u("uNormalMatrix");
  p.uvScale = u("uUvScale");
  p.uvOffset = u("uUvOffset");
  p.color = u("uColor");
  p.emission = u("uEmission");
  p.texture = u("uTexture");
  p.unlit = u("uUnlit");
  p.sunDirection = u("uSunDirection");
  p.sunColor = u("uSunColor");
  p.ambient = u("uAmbient");
  p.eye = u("uEye");
  p.fog = u("uFog");
  p.fogColor = u("uFogColor");
  p.fogStart = u("uFogStart");
  p.fogEnd = u("uFogEnd");
  return true;
}

// Skips glUseProgram when the program is already current. Code that makes another program current
// must set currentSurface_ to -1, or the next surface uniforms would go to the wrong program.
GlRenderer::SurfaceProgram& GlRenderer::useSurface(bool textured) {
  const int i = textured ? 1 : 0;
  if (currentSurface_ != i) {
    glUseProgram(surface_[i].id);
    currentSurface_ = i;
  }
  return surface_[i];
}

// Runs before the members are destroyed, so window_ still exists while the GL objects are deleted.
// lines_ gives up its GPU side before res_ goes.
GlRenderer::~GlRenderer() {
  if (!res_) return;
  freeTarget(composite_);
  freeTarget(scene_);
  freeTarget(resolve_);
  for (const SurfaceProgram& p : surface_) glDeleteProgram(p.id);
  glDeleteProgram(skyProgram_);
  glDeleteProgram(uiProgram_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteBuffers(1, &uiIbo_);
  lines_.gpuOwner.reset();
  res_.reset();
}

// At least 1, so that a window of no size still gives valid targets and no division by zero.
int GlRenderer::width() const { return std::max(1, window_->pixelWidth()); }
int GlRenderer::height() const { return std::max(1, window_->pixelHeight()); }

void GlRenderer::applyVsync(bool on) { window_->setVsync(on); }

void GlRenderer::upload(Mesh& mesh) { res_->mesh(mesh); }
void GlRenderer::upload(Texture& texture) { res_->bindTexture(texture); }

void GlRenderer::freeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  // Zeroed names make a second call harmless and make ensureTarget build the target anew.
  t = {};
}

// Rebuilds the target only when its size, sample count or use of depth differs from what is asked,
// so calling it every frame is cheap. A rebuild leaves the new framebuffer bound and its contents
// undefined.
void GlRenderer::ensureTarget(Target& t, int w, int h, int samples, bool depth) {
  if (t.fbo && t.w == w && t.h == h && t.samples == samples && (t.depth != 0) == depth) return;
  freeTarget(t);
  t.w = w, t.h = h, t.samples = samples;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  // With 0 samples this allocates plain single-sampled storage.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  if (depth) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    logError("render target ", w, "x", h, " with ", samples, " samples is incomplete");
}

void GlRenderer::beginDraw() {
  const int w = width(), h = height(), pw = pictureWidth(), ph = pictureHeight();
  // A request for 8 samples on a driver that offers 4 gives 4. One sample counts as none, so that
  // it does not rule out the direct path.
  int samples = std::clamp(quality().msaaSamples, 0, info_.maxSamples);
  if (samples == 1) samples = 0;
  direct_ = samples == 0 && pw == w && ph == h;
  // composite_ needs depth only when the cameras draw into it directly.
  ensureTarget(composite_, w, h, 0, direct_);
  if (!direct_) ensureTarget(scene_, pw, ph, samples, true);
  // A multisampled picture cannot be scaled by a blit, so this extra target is needed only when
  // both apply.
  if (!direct_ && samples > 0 && (pw != w || ph != h))
    ensureTarget(resolve_, pw, ph, 0, false);
  const Target& t = direct_ ? composite_ : scene_;
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, t.w, t.h);
  if (skyReadyFor_ != t.fbo) {
    // The first sky into a picture can cost a driver tens of milliseconds (a
    // software one compiles the shader for that state then): pay it here, while
    // a splash or a loading screen shows, under the clear that follows.
    skyReadyFor_ = t.fbo;
    // The same depth test as for the real sky in drawCamera, so that the driver prepares for the
    // state that will be used.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    drawSkyTriangle(Mat4(1.f), Vec3(0.f), Vec3(0.f));
  }
  // glClear leaves the depth buffer alone while the depth mask is off.
  glDepthMask(GL_TRUE);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  currentSurface_ = -1;
  sceneDrawn_ = true;
}

void GlRenderer::drawCamera(CameraPass& pass) {
  const Camera& cam = *pass.camera;
  glViewport(pass.x, pass.y, pass.width, pass.height);
  // glClear ignores the viewport but keeps to the scissor, so this confines a camera's clear to
  // its own rectangle.
  glScissor(pass.x, pass.y, pass.width, pass.height);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const LightingState& L = pass.lighting;
  switch (cam.clearMode) {
    case ClearMode::color:
      glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::sky:  // drawn after the opaque things, where they left the depth clear
    case ClearMode::depthOnly:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::nothing:
      break;
  }

  glEnable(GL_DEPTH_TEST);
  // The sky lies at the far plane, where its depth equals the cleared 1.0. GL_LESS would reject
  // it.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const Mat4 vp = pass.projection * pass.view;
  // Uniforms belong to a program, so both variants get the camera and lighting values here.
  // drawItem and drawLines can then switch between them and set only their own values.
  for (bool textured : {true, false}) {
    const SurfaceProgram& p = useSurface(textured);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(p.sunDirection, 1, glm::value_ptr(glm::normalize(L.sunDirection)));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(Vec3(L.sunColor)));
    glUniform3fv(p.ambient, 1, glm::value_ptr(Vec3(L.ambient)));
    glUniform3fv(p.eye, 1, glm::value_ptr(pass.eye));
    glUniform1i(p.fog, L.fog);
    glUniform3fv(p.fogColor, 1, glm::value_ptr(Vec3(L.fogColor)));
    glUniform1f(p.fogStart, L.fogStart);
    glUniform1f(p.fogEnd, L.fogEnd);
    glUniform1i(p.texture, 0);
  }
  glActiveTexture(GL_TEXTURE0);

  glDisable(GL_BLEND);
  // Nearest first, so the depth test spares the shading of what is hidden behind.
  std::sort(pass.opaque.begin(), pass.opaque.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
  for (const DrawItem& item : pass.opaque) drawItem(item);
  drawLines(pass);
  if (cam.clearMode == ClearMode::sky) drawSky(pass);
  // drawSky leaves culling off.
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque picture stays opaque: 0.5 over 1 gives 0.5 + 1 ×
  // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent items are tested against depth but do not write it, so they never hide one
  // another. They are drawn in the order the pass lists them, which decides how they blend.
  glDepthMask(GL_FALSE);
  for (const DrawItem& item : pass.transparent) drawItem(item);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // The last item may have been mirrored and left the winding turned.
  glFrontFace(GL_CW);
  drawPictures(pass);
}

void GlRenderer::drawPictures(const CameraPass& pass) {
  if (pass.pictures.empty()) return;
  UiDrawList list;
  for (const ScreenQuad& q : pass.pictures) {
    const Vec2 corners[4] = {{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}};
    // v is 1 at q.y and 0 at q.y + q.h, because window y runs down while v runs up.
    const Vec2 uvs[4] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};
    list.addQuad(corners, uvs, Rgba8::fromColor(glm::clamp(q.color, Color(0.f), Color(1.f))), q.texture);
  }
  // Pictures are placed on the whole screen, so the camera's scissor and viewport are lifted. In a
  // picture 800 wide for a window 1600 wide, x = 800 lands on pixel 400.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, pictureWidth(), pictureHeight());
  drawList(list);
  glEnable(GL_DEPTH_TEST);
}

// A full-screen triangle at the far plane: only pixels nothing covered take it.
void GlRenderer::drawSky(const CameraPass& pass) {
  const LightingState& L = pass.lighting;
  drawSkyTriangle(glm::inverse(pass.projection * pass.view), Vec3(L.skyTop), Vec3(L.skyHorizon));
  ++stats_.drawCalls;
}

void GlRenderer::drawSkyTriangle(const Mat4& inverseViewProjection, const Vec3& top, const Vec3& horizon) {
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  currentSurface_ = -1;
  glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(inverseViewProjection));
  glUniform3fv(skyTop_, 1, glm::value_ptr(top));
  glUniform3fv(skyHorizon_, 1, glm::value_ptr(horizon));
  glBindVertexArray(emptyVao_);
  // No vertex data is bound: the vertex shader has to place the three corners by itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void GlRenderer::drawItem(const DrawItem& item) {
  const GlMeshBuffers buf = res_->mesh(const_cast<Mesh&>(*item.mesh));
  if (buf.indexCount == 0) return;
  const SurfaceProgram& p = useSurface(item.texture != nullptr);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.world));
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
  // of (2, 1, 1) gives factors of (0.5, 1, 1).
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.world)));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
  const Material* m = item.material;
  // Without a material the item is plain white, with no emission and unchanged texture
  // coordinates.
  const Color color = m ? m->color : Color(1.f);
  const Color emission = m ? m->emission : Color(0.f);
  glUniform4fv(p.color, 1, glm::value_ptr(color));
  glUniform3fv(p.emission, 1, glm::value_ptr(Vec3(emission)));
  glUniform2fv(p.uvScale, 1, glm::value_ptr(m ? m->textureScale : Vec2(1.f)));
  glUniform2fv(p.uvOffset, 1, glm::value_ptr(m ? m->textureOffset : Vec2(0.f)));
  // Set for each item, since the value stays in the program and drawLines leaves it at 1.
  glUniform1i(p.unlit, item.unlit);
  if (item.texture) res_->bindTexture(const_cast<Texture&>(*item.texture));
  // Left-handed world: front faces appear clockwise; a mirrored pose turns them.
  glFrontFace(item.mirrored ? GL_CCW : GL_CW);
  glBindVertexArray(buf.vao);
  glDrawElements(GL_TRIANGLES, buf.indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  stats_.triangles += buf.indexCount / 3;
}

// Builds each line as a ribbon in the one shared mesh lines_ and draws it before the next line
// overwrites it. Points are already in world space, hence the identity model matrix.
void GlRenderer::drawLines(const CameraPass& pass) {
  if (pass.lines.empty()) return;
  glDisable(GL_CULL_FACE);
  const SurfaceProgram& p = useSurface(false);
  glUniform1i(p.unlit, 1);
  const Mat4 identity(1.f);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1.f)));
  glUniform3f(p.emission, 0.f, 0.f, 0.f);
  glUniform2f(p.uvScale, 1.f, 1.f);
  glUniform2f(p.uvOffset, 0.f, 0.f);
  for (const LineItem& line : pass.lines) {
    // A ribbon whose width lies across the view direction at each point.
    lines_.positions.clear();
    lines_.indices.clear();
    const size_t n = line.points.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec3 p = line.points[i];
      // Inner points take the direction between their two neighbours, the ends that of their only
      // segment: of three points, point 1 uses points[2] - points[0] and point 0 uses points[1] -
      // points[0]. Coinciding points fall back to kForward.
      Vec3 dir = line.points[std::min(i + 1, n - 1)] - line.points[i > 0 ? i - 1 : 0];
      if (glm::length(dir) < 1e-6f) dir = kForward;
      Vec3 side = glm::cross(glm::normalize(dir), pass.eye - p);
      // The cross product vanishes when the line points straight at the eye, and normalizing it
      // would give NaN.
      side = glm::length(side) < 1e-6f ? kRight : glm::normalize(side);
      lines_.positions.push_back(p - side * (line.width * 0.5f));
      lines_.positions.push_back(p + side * (line.width * 0.5f));
      if (i + 1 < n) {
        const auto b = static_cast<uint32_t>(2 * i);
        // Each point adds two vertices, so segment 1 starts at b = 2 and gives the triangles 2, 3,
        // 5 and 2, 5, 4.
        for (uint32_t k : {b, b + 1, b + 3, b, b + 3, b + 2}) lines_.indices.push_back(k);
      }
    }
    lines_.normals.assign(lines_.positions.size(), kUp);
    lines_.changed();
    glUniform4fv(p.color, 1, glm::value_ptr(line.color));
    const GlMeshBuffers buf = res_->mesh(lines_);
    glBindVertexArray(buf.vao);
    glDrawElements(GL_TRIANGLES, buf.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += buf.indexCount / 3;
  }
  glEnable(GL_CULL_FACE);
}

// Leaves the finished 3D picture in composite_: cleared to black when no scene was drawn this
// frame, untouched when the cameras drew there directly, else copied from scene_.
void GlRenderer::resolvePicture() {
  glDisable(GL_SCISSOR_TEST);
  if (!sceneDrawn_) {
    // Asks for the depth that composite_ already has, so that a frame without a scene does not
    // force a rebuild.
    ensureTarget(composite_, width(), height(), 0, composite_.depth != 0);
    glBindFramebuffer(GL_FRAMEBUFFER, composite_.fbo);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  if (direct_) return;
  const Target* src = &scene_;
  if (scene_.samples > 0 && (scene_.w != composite_.w || scene_.h != composite_.h)) {
    // A multisampled picture resolves at its own size before it can be scaled.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
    glBlitFramebuffer(0, 0, scene_.w, scene_.h, 0, 0, resolve_.w, resolve_.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    src = &resolve_;
  }
  const bool same = src->w == composite_.w && src->h == composite_.h;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, src->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, composite_.fbo);
  // At equal sizes this blit also resolves the samples, which GL allows only without scaling.
  // GL_LINEAR serves a picture of another size.
  glBlitFramebuffer(0, 0, src->w, src->h, 0, 0, composite_.w, composite_.h, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
}

void GlRenderer::drawUi(const UiDrawList& list) {
  resolvePicture();
  // Cleared only after resolvePicture has read it. If beginDraw does not run before the next
  // drawUi, that frame starts from black.
  sceneDrawn_ = false;
  // The blits can leave different framebuffers bound for reading and drawing.
  glBindFramebuffer(GL_FRAMEBUFFER, composite_.fbo);
  glViewport(0, 0, composite_.w, composite_.h);
  drawList(list);
}

// Window-pixel quads into the whole of the bound target, whatever its resolution.
void GlRenderer::drawList(const UiDrawList& list) {
  if (list.commands.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_);
  currentSurface_ = -1;
  glUniform2f(uiScreen_, float(width()), float(height()));
  glUniform1i(glGetUniformLocation(uiProgram_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
               list.vertices.data(), GL_STREAM_DRAW);
  // This fills uiIbo_ through the binding held by uiVao_, so the vertex array must be bound first.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * 4), list.indices.data(),
               GL_STREAM_DRAW);
  for (const UiDrawCommand& c : list.commands) {
    // Widened to size_t so that the sum cannot wrap. A command that reaches past the index list is
    // skipped.
    if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > list.indices.size()) continue;
    if (c.clip.active()) {
      if (c.clip.w < 1.f || c.clip.h < 1.f) continue;  // clipped away entirely
      glEnable(GL_SCISSOR_TEST);
      // Edges round outward so that partly covered pixels are kept: x = 10.4 with w = 5.2 covers
      // pixels 10 to 16, a width of 6.
      const int x = int(std::floor(c.clip.x)), y = int(std::floor(c.clip.y));
      const int w = int(std::ceil(c.clip.x + c.clip.w)) - x, h = int(std::ceil(c.clip.y + c.clip.h)) - y;
      // GL counts scissor rows from the bottom: in a window 600 high, a clip at y = 50 with h =
      // 100 starts at row 450.
      glScissor(x, height() - (y + h), w, h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (c.texture)
      res_->bindTexture(*c.texture);
    else
      res_->bindWhite();
    // The last argument is a byte offset into the bound index buffer, at 4 bytes an index.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(c.firstIndex) * 4));
    ++stats_.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

// Copies composite_ instead of giving it up, so capture can still read it after the swap.
void GlRenderer::present() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, composite_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, composite_.w, composite_.h, 0, 0, width(), height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_->swap();
  // A refresh rate of 0 stands for vsync being off.
  if (pacing_) pacer_.wait(Engine::get().clock().targetFrameRate(), window_->vsync() ? window_->refreshRate() : 0);
}

// Returns null until composite_ has been created. Rows arrive bottom first, as glReadPixels
// delivers them.
std::shared_ptr<Texture> GlRenderer::capture() {
  if (!composite_.fbo) return nullptr;
  auto shot = std::make_shared<Texture>(composite_.w, composite_.h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, composite_.fbo);
  // RGBA pixels take 4 bytes, so rows need no padding at any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, composite_.w, composite_.h, GL_RGBA, GL_UNSIGNED_BYTE, shot->mutableData().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  shot->setName("screenshot");
  return shot;
}

}  // namespace engine
