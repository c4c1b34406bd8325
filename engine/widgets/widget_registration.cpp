/*
 * Describes the widget components to a Registry, so that data can name them and fill in their
 * fields. It first adds the sprite asset kind, a pair of functions that read JSON into a Sprite
 * and write one back, then declares enumerations as name and number pairs, then component types as
 * chains of names bound to member pointers. Nested values in a sprite go through Codec with the
 * reader or writer passed along, and bad sprite data ends in a FieldError. The strings are the
 * names that data spells, so renaming one cuts off data written with the former name.
 */
#include "engine/widgets/widget_registration.hpp"

#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/resources.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/on_screen_controls.hpp"
#include "engine/widgets/scroll_strip.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/world_text.hpp"

namespace engine {

namespace {
// Asks the reader for the asset and casts the untyped pointer to Texture. The cast checks nothing,
// so it relies on this asset kind holding Texture objects. A null result becomes a FieldError
// quoting the reference, so callers get a texture that is not null.
std::shared_ptr<Texture> readTexture(const Json& ref, FieldReader& r) {
  auto t = std::static_pointer_cast<Texture>(r.asset(Texture::kAssetKind, ref));
  if (!t) throw FieldError("no texture " + ref.dump());
  return t;
}

// A sprite is written inline: {"texture": ..., "rect": [x, y, w, h], "pivot": [x, y],
// "name": "..."}; a bare texture reference means the whole texture.
void registerSpriteKind(Registry& reg) {
  // Reader and writer have to stay in step: the reader's loop throws on a key it does not know, so
  // a key added to the writer needs a branch there too.
  reg.addAssetKind(
      {Sprite::kAssetKind,
       [](const Json& j, FieldReader& r) -> std::shared_ptr<void> {
         // Anything but an object with a "texture" key is passed on entire as the texture
         // reference, so a reference that is itself an object also works if it lacks that key.
         if (!j.is_object() || !j.contains("texture")) return Sprite::whole(readTexture(j, r));
         // Starting from the whole texture fills in rect and pivot, so the keys below override
         // just what they name.
         auto s = Sprite::whole(readTexture(j["texture"], r));
         for (auto it = j.begin(); it != j.end(); ++it) {
           const std::string& k = it.key();
           // Already read above, because the sprite had to exist before the other keys could be
           // applied to it.
           if (k == "texture") continue;
           if (k == "rect") Codec<Vec4>::read(s->rect, *it, r);
           else if (k == "pivot") Codec<Vec2>::read(s->pivot, *it, r);
           else if (k == "name") Codec<std::string>::read(s->name, *it, r);
           else throw FieldError("unknown sprite field '" + k + "'");
         }
         // z and w hold width and height. A size of zero passes, while [10, 10, -4, 8] is refused
         // for its z of -4.
         if (s->rect.z < 0.f || s->rect.w < 0.f) throw FieldError("a sprite's size is not negative");
         return s;
       },
       [](const std::shared_ptr<void>& a, FieldWriter& w) -> Json {
         auto* s = static_cast<const Sprite*>(a.get());
         // Without a sprite or its texture there is nothing to refer to, so JSON null is written.
         if (!s || !s->texture) return nullptr;
         // rect and pivot are written even when they cover the whole texture, so a sprite read
         // from a bare reference is written back as an object.
         Json j{{"texture", w.assetRef(Texture::kAssetKind, s->texture)},
                {"rect", Codec<Vec4>::write(s->rect, w)},
                {"pivot", Codec<Vec2>::write(s->pivot, w)}};
         if (!s->name.empty()) j["name"] = s->name;
         return j;
       }});
}
}  // namespace

void registerWidgetComponents(Registry& r) {
  registerSpriteKind(r);
  // Numbers run row by row from the top, as row * 3 + column: MiddleRight is 1 * 3 + 2 = 5.
  r.enumeration<Alignment>("Alignment", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                                         {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                         {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  r.enumeration<ImageType>("ImageType", {{"Simple", 0}, {"Filled", 1}});
  r.enumeration<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial", 2}});
  r.enumeration<FitMode>("FitMode", {{"Unconstrained", 0}, {"PreferredSize", 1}});

  r.type<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("scaleWithScreen", &Canvas::scaleWithScreen)
      .field("sortOrder", &Canvas::sortOrder);
  r.type<LayoutRect>("LayoutRect")
      .field("anchorMin", &LayoutRect::anchorMin)
      .field("anchorMax", &LayoutRect::anchorMax)
      .field("pivot", &LayoutRect::pivot)
      .field("anchoredPosition", &LayoutRect::anchoredPosition)
      .field("size", &LayoutRect::size);

  // Image, RawImage and Text name this type as their base and add just their own fields to it.
  r.type<Graphic>("Graphic").field("color", &Graphic::color).field("hitTest", &Graphic::hitTest);
  r.type<Image>("Image")
      .base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("imageType", &Image::imageType)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount)
      .field("clockwise", &Image::clockwise)
      .field("preserveAspect", &Image::preserveAspect)
      .op("SetNativeSize", &Image::setNativeSize);
  r.type<RawImage>("RawImage")
      .base<Graphic>()
      .field("texture", &RawImage::texture)
      .field("uvRect", &RawImage::uvRect);
  r.type<Text>("Text")
      .base<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("lineSpacing", &Text::lineSpacing)
      .field("wrap", &Text::wrap)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowOffset", &Text::shadowOffset);
  r.type<WorldText>("WorldText")
      .field("text", &WorldText::text)
      .field("fontSize", &WorldText::fontSize)
      .field("color", &WorldText::color)
      .field("alignment", &WorldText::alignment)
      .field("lineSpacing", &WorldText::lineSpacing)
      .field("resolution", &WorldText::resolution)
      .op("SetText", &WorldText::setText);

  r.type<Selectable>("Selectable")
      .field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("pressedTint", &Selectable::pressedTint)
      .field("disabledTint", &Selectable::disabledTint);
  r.type<Button>("Button")
      .base<Selectable>()
      .field("onClick", &Button::onClick)
      .field("onPress", &Button::onPress)
      .field("onRelease", &Button::onRelease);
  // isOn is bound to the member itself, while the SetIsOn op goes through the method.
  r.type<Toggle>("Toggle")
      .base<Selectable>()
      .field("isOn", &Toggle::isOn)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .op("SetIsOn", &Toggle::setIsOn);

  // padding packs four sides into one vector; layoutTree reads x as left, y as right, z as top and
  // w as bottom.
  r.type<LayoutGroup>("LayoutGroup")
      .field("spacing", &LayoutGroup::spacing)
      .field("padding", &LayoutGroup::padding)
      .field("childAlignment", &LayoutGroup::childAlignment)
      .field("expandChildWidth", &LayoutGroup::expandChildWidth)
      .field("expandChildHeight", &LayoutGroup::expandChildHeight);
  r.type<HorizontalLayoutGroup>("HorizontalLayoutGroup").base<LayoutGroup>();
  r.type<VerticalLayoutGroup>("VerticalLayoutGroup").base<LayoutGroup>();
  r.type<ContentFitter>("ContentFitter")
      .field("horizontalFit", &ContentFitter::horizontalFit)
      .field("verticalFit", &ContentFitter::verticalFit);
  // There is nothing to set: drawTree clips an object and its children when this component is
  // present and enabled.
  r.type<ClipRect>("ClipRect");
  r.type<ScrollStrip>("ScrollStrip")
      .field("content", &ScrollStrip::content)
      .field("inertia", &ScrollStrip::inertia)
      .field("decelerationRate", &ScrollStrip::decelerationRate);
  r.type<AxisButton>("AxisButton")
      .field("axis", &AxisButton::axis)
      .field("value", &AxisButton::value)
      .field("rate", &AxisButton::rate);
  r.type<OnScreenWheel>("OnScreenWheel")
      .field("axis", &OnScreenWheel::axis)
      .field("maxAngle", &OnScreenWheel::maxAngle)
      .field("returnSpeed", &OnScreenWheel::returnSpeed);
}

}  // namespace engine
