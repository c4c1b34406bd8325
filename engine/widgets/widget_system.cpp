/*
 * Lays out, draws and hit-tests the widget trees of a scene's canvases, and routes pointer events
 * to them. A build flattens each outermost canvas tree into a depth-first node list, where a
 * node's subtree is the range up to its end index. Sizes are measured backwards over that list,
 * rectangles are placed forwards, and a last forward walk draws quads and records hit areas.
 * Pointer routing works on those recorded areas, so it sees the widgets as of the latest build.
 * Each pointer keeps its own state from down to up, which decides whether the gesture ends as a
 * click or becomes a drag.
 */
#include "engine/widgets/widget_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/font.hpp"
#include "engine/widgets/graphic.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/scroll_strip.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/world_text.hpp"

namespace engine {

namespace {
constexpr float kDragThreshold = 10.f;  // pixels before a press becomes a drag

glm::mat3 translate2(const Vec2& t) {
  glm::mat3 m(1.f);
  m[2] = glm::vec3(t, 1.f);
  return m;
}

// Local placement of a rectangle: pivot position, rotation about z, scale. The
// rotation's cosine and sine are kept on the rectangle while its rotation holds.
glm::mat3 localMatrix(const Transform& t, LayoutRect& r, const Vec2& pivotPos) {
  // Bit for bit, so the matrix is the one this rotation gives, signed zeros included.
  if (std::memcmp(&t.localRotation(), &r.turnSeen_, sizeof(Quat)) != 0) {
    // Only the turn in the plane counts: the angle is where the rotation sends the x axis, seen in
    // xy.
    const Vec3 x = t.localRotation() * Vec3(1.f, 0.f, 0.f);
    const float a = std::atan2(x.y, x.x);
    r.turnSeen_ = t.localRotation();
    r.turnCos_ = std::cos(a);
    r.turnSin_ = std::sin(a);
  }
  const Vec2 s(t.localScale());
  const float c = r.turnCos_, sn = r.turnSin_;
  glm::mat3 m(1.f);
  // Scale applies first, then the turn: a quarter turn with scale (2, 1) gives the columns (0, 2)
  // and (-1, 0).
  m[0] = glm::vec3(c * s.x, sn * s.x, 0.f);
  m[1] = glm::vec3(-sn * s.y, c * s.y, 0.f);
  m[2] = glm::vec3(pivotPos, 1.f);
  return m;
}

UiClip intersect(const UiClip& a, const UiClip& b) {
  if (!a.active()) return b;
  if (!b.active()) return a;
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return UiClip{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool inside(const UiClip& c, const Vec2& p) {
  return !c.active() || (p.x >= c.x && p.y >= c.y && p.x < c.x + c.w && p.y < c.y + c.h);
}

enum : uint8_t { kRect = 1, kGroup = 2, kFitter = 4, kClip = 8, kGraphic = 16, kSelectable = 32, kStrip = 64 };

LayoutGroup* enabledGroup(LayoutGroup* g) { return g && g->enabled() ? g : nullptr; }
}  // namespace

WidgetSystem::WidgetSystem() = default;
WidgetSystem::~WidgetSystem() = default;

Vec2 WidgetSystem::screenSize() const {
  // A size set explicitly wins, then the renderer's, then the drawable size of the current GL
  // window, which is in pixels and can exceed the window size on high-density displays. Without
  // any of these, screen_ is returned as it stands.
  if (screenSet_) return screen_;
  if (Renderer* r = Engine::get().system<Renderer>(); r && r->width() > 0 && r->height() > 0)
    return Vec2(float(r->width()), float(r->height()));
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(w, &dw, &dh);
      if (dw > 0 && dh > 0) return Vec2(float(dw), float(dh));
    }
  }
  return screen_;
}

Font* WidgetSystem::font() {
  if (!font_ && !fontTried_) {
    // Marked before loading, so a failed load is tried and logged once; after that the result
    // stays null and texts are skipped.
    fontTried_ = true;
    const std::string path = Engine::get().resources().resolve("fonts/DejaVuSans.ttf");
    std::string error;
    font_ = path.empty() ? nullptr : Font::load(path, &error);
    if (!font_) logError("widgets: no UI font, texts are not drawn (", path.empty() ? "no data folder" : error, ")");
  }
  return font_.get();
}

uint8_t WidgetSystem::kindsOf(Component& c) {
  // The casts run once per concrete type and the mask is remembered, including 0 for types that
  // are no widgets. The mask must therefore depend on the type alone, not on an instance's state.
  const std::type_info* type = &typeid(c);
  for (const auto& [t, k] : kinds_)
    if (t == type) return k;
  uint8_t k = 0;
  if (componentAs<LayoutRect>(&c)) k |= kRect;
  if (componentAs<LayoutGroup>(&c)) k |= kGroup;
  if (componentAs<ContentFitter>(&c)) k |= kFitter;
  if (componentAs<ClipRect>(&c)) k |= kClip;
  if (componentAs<Graphic>(&c)) k |= kGraphic;
  if (componentAs<Selectable>(&c)) k |= kSelectable;
  if (componentAs<ScrollStrip>(&c)) k |= kStrip;
  kinds_.emplace_back(type, k);
  return k;
}

void WidgetSystem::collect(Transform& t, int parent) {
  const int i = int(nodes_.size());
  Node n;
  n.t = &t;
  n.parent = parent;
  n.partsBegin = uint32_t(parts_.size());
  for (auto& comp : t.object().components()) {
    Component& c = *comp;
    if (c.destroyed()) continue;
    const uint8_t k = kindsOf(c);
    if (!k) continue;
    if ((k & kRect) && !n.rect) n.rect = static_cast<LayoutRect*>(&c);
    if ((k & kGroup) && !n.group) n.group = static_cast<LayoutGroup*>(&c);
    if ((k & kFitter) && !n.fitter) n.fitter = static_cast<ContentFitter*>(&c);
    if ((k & kClip) && !n.clip) n.clip = static_cast<ClipRect*>(&c);
    if (k & (kGraphic | kSelectable | kStrip)) parts_.push_back({&c, k});
  }
  // Taken before the children are walked: their parts are appended after this node's, so each
  // node's parts stay one unbroken range.
  n.partsEnd = uint32_t(parts_.size());
  // A plain object hands on whether its parent arranges children as a group, matching the frame
  // that layoutNodes passes through it. Nodes under a group or with an enabled fitter are marked
  // as needing a preferred size.
  const bool parentGroup = parent >= 0 && nodes_[size_t(parent)].groupFrame;
  n.groupFrame = n.rect ? enabledGroup(n.group) != nullptr : parentGroup;
  n.sized = parentGroup || (n.fitter && n.fitter->enabled());
  nodes_.push_back(n);
  for (Transform* c : t.children())
    if (c->object().activeSelf()) collect(*c, i);
  // Indexed anew, because n was copied into the list and the recursion may have reallocated it.
  nodes_[size_t(i)].end = int(nodes_.size());
}

// Preferred sizes, children before parents (the list backwards). Only groups and
// fitters read them, so a text nobody sizes by is not measured.
void WidgetSystem::measureNodes(int begin, int end, Font* font) {
  for (int i = end - 1; i >= begin; --i) {
    const Node& n = nodes_[size_t(i)];
    LayoutRect* r = n.rect;
    if (!r || !n.sized) continue;
    if (LayoutGroup* g = enabledGroup(n.group)) {
      Vec2 sum(0.f), mx(0.f);
      int count = 0;
      // Jumping to a node's end skips its subtree, so this visits direct children only.
      for (int j = i + 1; j < n.end; j = nodes_[size_t(j)].end) {
        const LayoutRect* cr = nodes_[size_t(j)].rect;
        if (!cr) continue;
        sum += cr->preferred_;
        mx = glm::max(mx, cr->preferred_);
        ++count;
      }
      const float gaps = count > 1 ? g->spacing * float(count - 1) : 0.f;
      const Vec2 pad(g->padding.x + g->padding.y, g->padding.z + g->padding.w);
      // Padding holds left, right, top and bottom in x, y, z and w. A row of three children 50
      // wide with spacing 10 and padding 5 on both sides prefers 150 + 20 + 10 = 180; across the
      // row the largest child counts.
      r->preferred_ = g->horizontal() ? Vec2(sum.x + gaps, mx.y) + pad : Vec2(mx.x, sum.y + gaps) + pad;
      continue;
    }
    bool own = false;
    for (uint32_t p = n.partsBegin; p < n.partsEnd && !own; ++p) {
      if (!(parts_[p].kinds & kGraphic)) continue;
      auto* gr = static_cast<Graphic*>(parts_[p].c);
      Vec2 s;
      if (gr->enabled() && gr->preferredSize(s, font)) {
        r->preferred_ = s;
        own = true;
      }
    }
    // Falls back to the size its anchors give: anchors 0 and 1 in a parent 200 wide with size -20
    // make 180. Measuring runs before placing, so parentSize_ is the one an earlier layout stored.
    if (!own) r->preferred_ = r->size + (r->anchorMax - r->anchorMin) * r->parentSize_;
  }
}

// Depth first, so a node's own rectangle (frames_) is known before its children are
// placed in it. Plain objects pass their parent's rectangle through.
void WidgetSystem::layoutNodes(int begin, int end) {
  for (int i = begin; i < end; ++i) {
    const Node& n = nodes_[size_t(i)];
    if (n.end == i + 1) continue;  // no children
    const Frame f = frames_[size_t(i)];
    // Local space has its origin at the pivot, so this is the lower left corner: with pivot 0.5
    // and width 200, x is -100.
    const Vec2 pmin = -f.pivot * f.size;
    rowNodes_.clear();
    for (int j = i + 1; j < n.end; j = nodes_[size_t(j)].end) {
      if (LayoutRect* r = nodes_[size_t(j)].rect) {
        rowNodes_.push_back(j);
        r->parentSize_ = f.size;
        r->placedByGroup_ = false;
      } else {
        // The group travels along in the frame, so rectangles below a plain object are still
        // arranged by it. The plain object's own Transform does not enter the matrix.
        frames_[size_t(j)] = f;
      }
    }
    if (rowNodes_.empty()) continue;

    if (LayoutGroup* g = f.group) {
      const bool h = g->horizontal();
      const int main = h ? 0 : 1, cross = h ? 1 : 0;
      const Vec2 innerLo = pmin + Vec2(g->padding.x, g->padding.w);
      const Vec2 innerSize =
          glm::max(Vec2(0.f), f.size - Vec2(g->padding.x + g->padding.y, g->padding.z + g->padding.w));
      const bool expandMain = h ? g->expandChildWidth : g->expandChildHeight;
      const bool expandCross = h ? g->expandChildHeight : g->expandChildWidth;
      rowSizes_.clear();
      float total = g->spacing * float(rowNodes_.size() - 1);
      for (int j : rowNodes_) {
        const LayoutRect* r = nodes_[size_t(j)].rect;
        rowSizes_.push_back(r->preferred_);
        total += r->preferred_[main];
      }
      // Spare room is shared equally: with 300 inside, two children of 50 and spacing 10 make 110,
      // so each grows by 95 to 145. Children that need more than there is are not shrunk and run
      // over the edge.
      if (expandMain && total < innerSize[main]) {
        const float extra = (innerSize[main] - total) / float(rowNodes_.size());
        for (auto& s : rowSizes_) s[main] += extra;
        total = innerSize[main];
      }
      // The factors split the leftover room. A row starts at the left edge with 0 and ends at the
      // right edge with 1. For a column, pos is the top edge of the next child, and 1 starts it at
      // the top.
      const Vec2 a = alignmentFactors(g->childAlignment);
      // Rows run left to right, columns top to bottom.
      float pos = h ? innerLo.x + (innerSize.x - total) * a.x : innerLo.y + total + (innerSize.y - total) * a.y;
      for (size_t k = 0; k < rowNodes_.size(); ++k) {
        LayoutRect* r = nodes_[size_t(rowNodes_[k])].rect;
        Vec2 s = rowSizes_[k];
        if (expandCross) s[cross] = innerSize[cross];
        Vec2 lo;
        const float crossFactor = h ? a.y : a.x;
        lo[cross] = innerLo[cross] + (innerSize[cross] - s[cross]) * crossFactor;
        if (h) {
          lo.x = pos;
          pos += s.x + g->spacing;
        } else {
          lo.y = pos - s.y;
          pos -= s.y + g->spacing;
        }
        r->rectSize_ = s;
        r->pivotPos_ = lo + r->pivot * s;
        r->placedByGroup_ = true;
      }
    }

    for (int j : rowNodes_) {
      const Node& c = nodes_[size_t(j)];
      LayoutRect* r = c.rect;
      if (!r->placedByGroup_) {
        const Vec2 amin = pmin + r->anchorMin * f.size, amax = pmin + r->anchorMax * f.size;
        Vec2 s = (amax - amin) + r->size;
        if (ContentFitter* fit = c.fitter; fit && fit->enabled()) {
          if (fit->horizontalFit == FitMode::PreferredSize) s.x = r->preferred_.x;
          if (fit->verticalFit == FitMode::PreferredSize) s.y = r->preferred_.y;
        }
        r->rectSize_ = s;
        // The pivot also picks the reference point between the anchors: with anchors 0 and 1 and
        // pivot 0.5, anchoredPosition counts from the middle of the parent.
        r->pivotPos_ = amin + (amax - amin) * r->pivot + r->anchoredPosition;
      }
      Transform& t = *c.t;
      const Vec3 lp = t.localPosition();
      // Layout owns x and y, so a position set on the Transform from elsewhere is replaced here,
      // while z is kept.
      if (lp.x != r->pivotPos_.x || lp.y != r->pivotPos_.y) t.setLocalPosition(Vec3(r->pivotPos_, lp.z));
      r->toCanvas_ = f.toCanvas * localMatrix(t, *r, r->pivotPos_);
      frames_[size_t(j)] = Frame{r->rectSize_, r->pivot, r->toCanvas_, enabledGroup(c.group)};
    }
  }
}

// Tints, scrolling, tweens, quads (when drawing) and hit areas, depth first.
void WidgetSystem::drawNodes(int begin, int end, DrawContext& ctx, float gameDt, float realDt) {
  for (int i = begin; i < end; ++i) {
    const Node& n = nodes_[size_t(i)];
    UiClip clip = n.parent >= 0 ? clips_[size_t(n.parent)] : UiClip{};
    LayoutRect* r = n.rect;
    // A rectangle scaled to nothing has no usable inverse for a hit area, so it neither draws nor
    // takes pointers, though its tints, scrolling and tweens go on.
    const bool visible = !r || std::fabs(glm::determinant(r->toCanvas())) > 1e-12f;
    if (r && visible && n.clip && n.clip->enabled()) {
      // The clip is an upright box in screen pixels, so a turned clip rectangle clips to the box
      // around its corners. It holds for this node's own graphics as well as for its subtree.
      Vec2 k[4];
      r->canvasCorners(k);
      Vec2 lo(1e30f), hi(-1e30f);
      for (auto& p : k) {
        lo = glm::min(lo, ctx.toScreen(p));
        hi = glm::max(hi, ctx.toScreen(p));
      }
      clip = intersect(clip, UiClip{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    }
    clips_[size_t(i)] = clip;
    ctx.clip = clip;
    for (uint32_t p = n.partsBegin; p < n.partsEnd; ++p) {
      Component* c = parts_[p].c;
      const uint8_t k = parts_[p].kinds;
      if (c->destroyed() || !c->enabled()) continue;
      if (k & kSelectable) static_cast<Selectable*>(c)->refreshTint();
      if (k & kStrip) static_cast<ScrollStrip*>(c)->step(realDt);
      if (!(k & kGraphic)) continue;
      auto* g = static_cast<Graphic*>(c);
      g->advanceTween(gameDt, realDt);
      if (!r || !visible) continue;
      if (drawing_) g->build(ctx);
      if (g->hitTest)
        hits_.push_back({Ref<Graphic>(g), glm::inverse(r->toCanvas()), r->rectMin(), r->rectMax(), ctx.scale, ctx.clip});
    }
  }
  ctx.clip = UiClip{};
}

void WidgetSystem::build(Scene& scene, float gameDt, float realDt, bool draw) {
  drawing_ = draw;
  builtScreen_ = screenSize();
  gui_.setScreenSize(builtScreen_);
  std::vector<Canvas*> canvases;
  for (Canvas* c : scene.findComponents<Canvas>()) {
    if (!c->enabled()) continue;
    // A canvas inside another one is part of that one's tree.
    const Transform* p = c->transform().parent();
    bool nested = false;
    for (; p && !nested; p = p->parent()) nested = p->object().component<Canvas>() != nullptr;
    if (!nested) canvases.push_back(c);
  }
  // Stable, so canvases of equal sortOrder keep the order the scene lists them in. Later ones are
  // drawn over earlier ones and are hit first.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  Font* f = font();
  // The trees do not change while they are laid out and built: walk them once.
  nodes_.clear();
  parts_.clear();
  roots_.clear();
  for (Canvas* c : canvases) {
    roots_.push_back(int(nodes_.size()));
    collect(c->transform(), -1);
  }
  roots_.push_back(int(nodes_.size()));
  frames_.resize(nodes_.size());
  clips_.resize(nodes_.size());
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t gen = f ? f->generation() : 0;
    list_.clear();
    hits_.clear();
    for (size_t k = 0; k < canvases.size(); ++k) {
      Canvas* c = canvases[k];
      const int begin = roots_[k], end = roots_[k + 1];
      const float scale = c->scaleFor(builtScreen_);
      c->scale_ = scale;
      // The screen in canvas units: 1920 by 1080 at scale 1.5 gives 1280 by 720.
      const Vec2 size = builtScreen_ / scale;
      frames_[size_t(begin)] = Frame{size, Vec2(0.f), glm::mat3(1.f), nullptr};
      measureNodes(begin, end, f);
      if (LayoutRect* r = nodes_[size_t(begin)].rect) {
        r->parentSize_ = size;
        r->rectSize_ = size;
        // The root's rectangle fills the screen with its lower left corner at canvas (0, 0),
        // whatever its own size and anchors say.
        r->pivotPos_ = r->pivot * size;
        r->toCanvas_ = translate2(r->pivotPos_);
        frames_[size_t(begin)] = Frame{size, r->pivot, r->toCanvas_, enabledGroup(nodes_[size_t(begin)].group)};
      }
      layoutNodes(begin, end);
      // An inactive canvas still gets its rectangles placed, but it draws nothing and leaves no
      // hit areas.
      if (!c->object().activeSelf()) continue;
      DrawContext ctx{list_, scale, builtScreen_.y, UiClip{}, f};
      // Time advances in the first pass only, so a repeat does not run tweens and inertia twice.
      drawNodes(begin, end, ctx, attempt == 0 ? gameDt : 0.f, attempt == 0 ? realDt : 0.f);
    }
    DrawContext ctx{list_, 1.f, builtScreen_.y, UiClip{}, f};
    if (draw) gui_.build(ctx);
    // The atlas was emptied to make room: quads built before point at old glyphs.
    if (!f || f->generation() == gen) break;
  }
  // World texts after the canvases: this sees text set late in the frame and any
  // atlas clearing above, before the cameras draw.
  if (draw)
    for (WorldText* w : scene.findComponents<WorldText>())
      if (w->isActiveAndEnabled()) w->refresh();
  if (f) f->flush();
}

void WidgetSystem::render(Scene& scene) {
  const auto& clock = Engine::get().clock();
  // Without a picture (a run without a GPU renderer and no submit hook) nothing is drawn.
  Renderer* renderer = Engine::get().system<Renderer>();
  // Built even when nothing is drawn, so that layout, tweens and hit areas work without a picture.
  build(scene, clock.deltaTime(), clock.unscaledDeltaTime(), submit_ || (renderer && renderer->hasGpu()));
  gui_.clear();
  if (submit_) submit_(list_);
  else if (Renderer* r = Engine::get().system<Renderer>()) r->submitUi(list_);
}

// ---- pointers -------------------------------------------------------------

Graphic* WidgetSystem::hitTest(const Vec2& px) const {
  const HitEntry* e = hitEntry(px);
  return e ? e->graphic.get() : nullptr;
}

const WidgetSystem::HitEntry* WidgetSystem::hitEntry(const Vec2& px) const {
  // Backwards, because what was recorded last lies on top.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    Graphic* g = it->graphic.get();
    if (!g || !g->isActiveAndEnabled() || !g->hitTest || !inside(it->clip, px)) continue;
    // Pointer y runs down and canvas y runs up: on a screen 1080 high at scale 2, pixel y 100 is
    // canvas y 490.
    const Vec2 canvas(px.x / it->scale, (builtScreen_.y - px.y) / it->scale);
    const Vec2 local(it->fromCanvas * glm::vec3(canvas, 1.f));
    if (local.x >= it->lo.x && local.x <= it->hi.x && local.y >= it->lo.y && local.y <= it->hi.y) return &*it;
  }
  return nullptr;
}

std::optional<WidgetSystem::TapPoint> WidgetSystem::tapPoint(SceneObject& o) const {
  auto* handler = dynamic_cast<Component*>(pointerHandlerOn(o));
  if (!handler) return std::nullopt;
  std::optional<TapPoint> best;
  float bestArea = 0.f;
  for (const HitEntry& e : hits_) {
    Graphic* g = e.graphic.get();
    // Areas count when their handler search ends at this object, so a graphic on a child of a
    // button helps too. A widget that refuses pointers gets no tap point.
    if (!g || !g->isActiveAndEnabled() || !g->hitTest || handlerFor(g, false) != handler) continue;
    const glm::mat3 toCanvas = glm::inverse(e.fromCanvas);
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec2& k : {e.lo, Vec2(e.hi.x, e.lo.y), e.hi, Vec2(e.lo.x, e.hi.y)}) {
      const Vec2 c(toCanvas * glm::vec3(k, 1.f));
      const Vec2 px(c.x * e.scale, builtScreen_.y - c.y * e.scale);
      lo = glm::min(lo, px);
      hi = glm::max(hi, px);
    }
    // What shows: inside the screen and inside the widget's clip.
    lo = glm::max(lo, Vec2(0.f));
    hi = glm::min(hi, builtScreen_);
    if (e.clip.active()) {
      lo = glm::max(lo, Vec2(e.clip.x, e.clip.y));
      hi = glm::min(hi, Vec2(e.clip.x + e.clip.w, e.clip.y + e.clip.h));
    }
    const Vec2 size = hi - lo;
    // The largest visible area wins: a button from 250 to 350 under a clip ending at 300 shows 50
    // of its width and gets its point at 275.
    if (size.x <= 0.f || size.y <= 0.f || size.x * size.y <= bestArea) continue;
    bestArea = size.x * size.y;
    best = TapPoint{(lo + hi) * 0.5f, size, std::min(size.x, size.y)};
  }
  return best;
}

Component* WidgetSystem::handlerFor(Graphic* g, bool wantDrag, Component* from) const {
  // A search from a pressed component starts above its object, unless that component wants drags
  // itself and keeps them.
  Transform* t = from ? from->transform().parent() : g ? &g->transform() : nullptr;
  if (from && dynamic_cast<PointerHandler*>(from)->wantsDrag()) return from;
  for (; t; t = t->parent()) {
    for (auto& c : t->object().components()) {
      auto* h = componentAs<PointerHandler>(c.get());
      if (!h || c->destroyed()) continue;
      if (!wantDrag) return h->acceptsPointer() ? c.get() : nullptr;  // the topmost handler decides
      if (h->wantsDrag() && h->acceptsPointer()) return c.get();
    }
    // Tested after the object's components, so a handler on the canvas object itself is still
    // found.
    if (t->object().component<Canvas>()) break;
  }
  return nullptr;
}

PointerInfo WidgetSystem::info(const PointerState& s, int id, const Vec2& pos, const Vec2& delta) const {
  PointerInfo p;
  p.id = id;
  p.position = pos;
  p.delta = delta;
  p.canvasScale = s.scale;
  p.screenHeight = builtScreen_.y;
  return p;
}

void WidgetSystem::routePointer(const PointerEvent& e) {
  using K = PointerEvent::Kind;
  if (e.kind == K::down) {
    PointerState s;
    s.start = s.last = e.position;
    const HitEntry* hit = hitEntry(e.position);
    Graphic* g = hit ? hit->graphic.get() : nullptr;
    if (hit) s.scale = hit->scale;
    if (Component* c = handlerFor(g, false)) {
      s.press = Ref<Component>(c);
      dynamic_cast<PointerHandler*>(c)->pointerDown(info(s, e.id, e.position, Vec2(0.f)));
    }
    pointers_[e.id] = s;
    return;
  }
  auto it = pointers_.find(e.id);
  if (it == pointers_.end()) return;
  PointerState& s = it->second;
  const Vec2 delta = e.position - s.last;
  s.last = e.position;
  if (e.kind == K::move) {
    if (!s.dragging) {
      Component* press = s.press.get();
      const bool immediate = press && dynamic_cast<PointerHandler*>(press)->wantsDrag();
      // Small moves are swallowed so that a shaky tap stays a click. A pressed handler that wants
      // drags itself starts on the first move instead.
      if (!immediate && glm::length(e.position - s.start) < kDragThreshold) return;
      Component* d = press ? handlerFor(nullptr, true, press) : nullptr;
      // Nothing holds the press, for instance because a non-interactable button refused it.
      // Searching from what lies at the press point still lets a strip above that button be
      // dragged.
      if (!d && !press) d = handlerFor(hitTest(s.start), true);
      if (!d) return;
      s.dragging = true;
      s.dragger = Ref<Component>(d);
      if (press && press != d) {
        // The strip takes over: the button is let go without a click.
        dynamic_cast<PointerHandler*>(press)->pointerUp(info(s, e.id, e.position, delta), false);
        s.press.reset();
      }
      // Begins at the press point, and the drag call below then carries just the latest step:
      // pressed at x 100 and moved to 106, then 112, the handler gets a start of 100, then
      // position 112 with delta 6.
      dynamic_cast<PointerHandler*>(d)->dragBegin(info(s, e.id, s.start, Vec2(0.f)));
    }
    if (Component* d = s.dragger.get()) dynamic_cast<PointerHandler*>(d)->drag(info(s, e.id, e.position, delta));
    return;
  }
  // Up.
  const PointerInfo p = info(s, e.id, e.position, delta);
  if (Component* d = s.dragger.get(); d && s.dragging) dynamic_cast<PointerHandler*>(d)->dragEnd(p);
  if (Component* c = s.press.get()) {
    // Decided before pointerUp, whose callbacks can change the widgets. A click needs the release
    // to reach the pressed handler, no drag in between, and a handler that still accepts pointers
    // after the up.
    const bool over = handlerFor(hitTest(e.position), false) == c;
    auto* h = dynamic_cast<PointerHandler*>(c);
    h->pointerUp(p, over);
    if (over && !s.dragging && h->acceptsPointer()) h->pointerClick(p);
  }
  pointers_.erase(it);
}

void WidgetSystem::beginFrame(Scene*) {
  gui_.clear();
  if (Input* in = Engine::get().system<Input>())
    for (const PointerEvent& e : in->pointerEvents()) routePointer(e);
}

}  // namespace engine
