/*
 * Turns anchors, pivot and offsets into screen rectangles. LayoutOf recurses up to the root
 * canvas, then LayoutIn places each element in its parent's layout on the way back down. Nothing
 * is cached, so a changed anchor or scale shows in the next call.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectTransform& RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  // Insets of 10 left and 30 right in a parent 100 wide give sizeDelta.x -40 and
  // anchoredPosition.x -10: 60 wide, starting at 10.
  sizeDelta = {-(left + right), -(bottom + top)};
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
  return *this;
}

RectTransform& RectTransform::Pin(Vector2 anchor, Vector2 size, Vector2 position) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  anchoredPosition = position;
  return *this;
}

UiLayout RectTransform::LayoutIn(const UiLayout& parent, Vector2 ownScale) const {
  const RectF& p = parent.rect;
  const Vector2 s = parent.scale;
  // Screen y grows downwards, layout y upwards: a fraction f of the parent's
  // height above its bottom edge is at p.y + p.h * (1 - f).
  const float minX = p.x + p.w * anchorMin.x;
  const float maxX = p.x + p.w * anchorMax.x;
  const float minY = p.y + p.h * (1.0f - anchorMin.y);  // the lower anchor edge
  const float maxY = p.y + p.h * (1.0f - anchorMax.y);  // the upper anchor edge
  // The anchor span is already in screen pixels, so only sizeDelta needs the parent's scale.
  // Insets larger than the parent would make the size negative, hence the floor at 0.
  const float width = std::max(((maxX - minX) + sizeDelta.x * s.x) * ownScale.x, 0.0f);
  const float height = std::max(((minY - maxY) + sizeDelta.y * s.y) * ownScale.y, 0.0f);
  const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x * s.x;
  // maxY is the smaller number, so a larger pivot.y moves up the screen, as does a positive
  // anchoredPosition.y.
  const float pivotY = minY + (maxY - minY) * pivot.y - anchoredPosition.y * s.y;
  UiLayout out;
  // Measured back from the pivot using the scaled size, which keeps the pivot still when ownScale
  // changes.
  out.rect = RectF{pivotX - width * pivot.x, pivotY - height * (1.0f - pivot.y), width, height};
  out.scale = {s.x * ownScale.x, s.y * ownScale.y};
  return out;
}

RectF RectTransform::ScreenRect() const { return LayoutOf(GetEntity()).rect; }

UiLayout LayoutOf(const Entity& entity) {
  // A nested canvas falls through and is placed like any other element.
  if (const Canvas* canvas = entity.GetComponent<Canvas>(); canvas != nullptr && canvas->IsRoot())
    return canvas->RootLayout();
  const Entity* parent = entity.GetEngine().Find(entity.GetTransform().Parent());
  // The zero scale also cancels sizeDelta, so elements below collapse to empty rectangles too.
  if (parent == nullptr) return UiLayout{RectF{}, {0.0f, 0.0f}};
  const UiLayout parentLayout = LayoutOf(*parent);
  const RectTransform* rect = entity.GetComponent<RectTransform>();
  if (rect == nullptr) return parentLayout;
  const Vector3 scale = entity.GetTransform().LocalScale();
  return rect->LayoutIn(parentLayout, {scale.x, scale.y});
}

}  // namespace engine
