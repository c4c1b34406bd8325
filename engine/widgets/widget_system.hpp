#pragma once
// Lays out every active canvas, builds the screen-space draw list (canvases by
// sort order, then the GUI pass) and routes pointer and touch events to widgets.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ref.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/widgets/gui.hpp"
#include "engine/widgets/pointer_handler.hpp"

namespace engine {

class Canvas;
class ClipRect;
class ContentFitter;
class Font;
class Graphic;
class LayoutGroup;
class LayoutRect;
class Transform;
struct PointerEvent;
struct DrawContext;

class WidgetSystem : public EngineSystem {
 public:
  WidgetSystem();
  ~WidgetSystem() override;

  // Pointer events of the frame (from Input) go to widgets, hit-tested
  // against the layout of the last frame.
  void beginFrame(Scene* scene) override;
  // Layout, tweens, draw list, then hands the list to the submit hook (by default
  // the engine's Renderer, which draws it after the cameras).
  void render(Scene& scene) override;

  // Framebuffer size in pixels. Unset: the renderer's window size, else the current
  // GL window's drawable size, else 1280 × 720.
  void setScreenSize(const Vec2& px) { screen_ = px; screenSet_ = true; }
  Vec2 screenSize() const;
  void setSubmit(std::function<void(const UiDrawList&)> fn) { submit_ = std::move(fn); }
  const UiDrawList& drawList() const { return list_; }
  Gui& gui() { return gui_; }

  // The UI font (fonts/DejaVuSans.ttf in the data folder, loaded on first use).
  Font* font();
  void setFont(std::shared_ptr<Font> f) { font_ = std::move(f); fontTried_ = true; }

  // Routes one event now (render must have run once for hit-testing).
  void routePointer(const PointerEvent& e);
  // The topmost widget with hit-testing on under a framebuffer pixel, or null.
  Graphic* hitTest(const Vec2& px) const;
  // Where a finger would press the widget on `o`, from the last layout: the centre of
  // the largest part of its hit area that shows on screen (clipped), and that part's
  // smaller side in pixels. None when no shown graphic leads a press to `o`'s handler.
  struct TapPoint {
    Vec2 position{0.f};
    Vec2 size{0.f};  // of the part that shows, in pixels
    float minSide = 0.f;
  };
  std::optional<TapPoint> tapPoint(SceneObject& o) const;
  // The handler a press at `px` reaches, as routePointer decides it, or null.
  Component* pressedAt(const Vec2& px) const { return handlerFor(hitTest(px), false); }
  // Lays out and builds without submitting (tests, tools). Without `draw` only the
  // layout, tweens, scrolling and hit areas are made: no quads, no text (nothing
  // will be drawn, as in a run without a picture).
  void build(Scene& scene, float gameDt = 0.f, float realDt = 0.f, bool draw = true);

 private:
  struct Frame {
    Vec2 size{0.f};
    Vec2 pivot{0.f};
    glm::mat3 toCanvas{1.f};
    LayoutGroup* group = nullptr;
  };
  struct HitEntry {
    Ref<Graphic> graphic;
    glm::mat3 fromCanvas{1.f};
    Vec2 lo{0.f}, hi{0.f};
    float scale = 1.f;
    UiClip clip;
  };
  struct PointerState {
    Ref<Component> press;  // handler that took the press
    Ref<Component> dragger;
    Vec2 start{0.f}, last{0.f};
    bool dragging = false;
    float scale = 1.f;
  };
  // One object of a canvas tree with the widget parts found on it, flattened depth
  // first: the passes run over this list instead of asking each object for its
  // components again and again.
  struct Node {
    Transform* t = nullptr;
    LayoutRect* rect = nullptr;  // the first of each kind, enabled or not
    LayoutGroup* group = nullptr;
    ContentFitter* fitter = nullptr;
    ClipRect* clip = nullptr;
    int parent = -1;  // -1: the canvas
    int end = 0;      // one past its last descendant
    uint32_t partsBegin = 0, partsEnd = 0;  // its graphics, selectables and strips
    bool groupFrame = false;  // a layout group places its children
    bool sized = false;       // its preferred size is read (by a group or its fitter)
  };
  struct Part {
    Component* c = nullptr;
    uint8_t kinds = 0;
  };
  uint8_t kindsOf(Component& c);
  void collect(Transform& t, int parent);
  void measureNodes(int begin, int end, Font* font);
  void layoutNodes(int begin, int end);
  void drawNodes(int begin, int end, DrawContext& ctx, float gameDt, float realDt);
  Component* handlerFor(Graphic* g, bool wantDrag, Component* from = nullptr) const;
  PointerInfo info(const PointerState& s, int id, const Vec2& pos, const Vec2& delta) const;
  const HitEntry* hitEntry(const Vec2& px) const;

  std::vector<Node> nodes_;
  std::vector<Part> parts_;
  std::vector<Frame> frames_;   // per node: the rectangle its children are laid out in
  std::vector<UiClip> clips_;   // per node: the clip its graphics and children get
  std::vector<int> roots_;      // where each canvas's nodes begin, then the end
  std::vector<int> rowNodes_;   // scratch of the layout pass
  std::vector<Vec2> rowSizes_;
  std::vector<std::pair<const std::type_info*, uint8_t>> kinds_;
  UiDrawList list_;
  Gui gui_;
  std::vector<HitEntry> hits_;
  std::map<int, PointerState> pointers_;
  std::function<void(const UiDrawList&)> submit_;
  std::shared_ptr<Font> font_;
  bool fontTried_ = false;
  Vec2 screen_{1280.f, 720.f};
  bool screenSet_ = false;
  bool drawing_ = true;
  Vec2 builtScreen_{1280.f, 720.f};
};

}  // namespace engine
