#pragma once

#include "engine/core/Component.h"
#include "engine/base/Vector2.h"
#include "engine/render/Painter.h"

namespace engine {

class Entity;

// Where a UI element lies on the screen: its rectangle in screen pixels (y
// down, as the painter draws) and how many screen pixels one reference pixel
// is along each axis (the canvas scale times the scales of the element and
// its parents).
struct UiLayout {
  RectF rect{};
  Vector2 scale{1.0f, 1.0f};
};

// The rectangle of a UI element, placed relative to its parent's rectangle
// (the parent is the entity's transform parent; the root is a Canvas).
// Values are in reference pixels with y up, as a layout is usually thought
// of: anchor (0, 0) is the parent's bottom-left corner, (1, 1) its top right.
//
// - anchorMin, anchorMax: the corners of the anchor area, as fractions of
//   the parent. Equal anchors pin the element to a point; apart, its size
//   stretches with the parent.
// - pivot: the point of the element (fractions of its own size) that
//   anchoredPosition places and that scaling keeps still.
// - anchoredPosition: the pivot's offset from the anchor area's pivot point.
// - sizeDelta: the size added to the anchor area's size (the plain size
//   when the anchors are equal).
// The entity's local scale (x, y) scales the element and its children about
// the pivot, so an animation can "pop" a widget by scaling it.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};

  // Fills the parent, with optional insets (reference pixels) on each side.
  RectTransform& Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
  // Pins the element at one anchor point with a fixed size; the pivot follows the anchor.
  RectTransform& Pin(Vector2 anchor, Vector2 size, Vector2 position = {0.0f, 0.0f});

  // This element's layout inside a parent laid out as `parent`, with the
  // entity's own scale `ownScale`.
  UiLayout LayoutIn(const UiLayout& parent, Vector2 ownScale) const;
  // The element's rectangle on the screen now (empty outside any canvas).
  RectF ScreenRect() const;
};

// The layout of any entity of a canvas tree: a Canvas entity has the
// canvas rectangle, an entity with a RectTransform is placed in its
// parent's layout, any other entity takes its parent's. An entity outside
// every canvas gets an empty layout.
UiLayout LayoutOf(const Entity& entity);

}  // namespace engine
