/*
 * Keeps a number within a range and maps it to and from a position along the widget's width. A
 * press is handled as a drag, which turns the pointer's x into a value; UpdateVisuals turns the
 * value back into anchors for the fill and handle. The range may run backwards, with minValue
 * above maxValue.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"

namespace engine {

// Clamped on reading, since the range can change after the value was stored; std::clamp needs its
// bounds in order.
float Slider::Value() const { return std::clamp(value_, std::min(minValue, maxValue), std::max(minValue, maxValue)); }

void Slider::Set(float value, bool notify) {
  // NaN would pass through the clamp and stay stored.
  if (std::isnan(value)) return;
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  value = std::clamp(value, low, high);
  // Compared with the value as read, so a slider whose range excludes its
  // initial 0 does not report a change to the value it already showed.
  if (value == Value()) {
    value_ = value;
    return;
  }
  value_ = value;
  // Stored first, so a listener that reads Value sees the new one.
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
  const float range = maxValue - minValue;
  // Also works for a reversed range: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25. An
  // empty range gives 0.
  return range != 0.0f ? std::clamp((Value() - minValue) / range, 0.0f, 1.0f) : 0.0f;
}

void Slider::OnPointerDown(Vector2 point) { OnDrag(point); }

void Slider::OnDrag(Vector2 point) {
  if (!IsInteractable()) return;
  const RectF rect = LayoutOf(GetEntity()).rect;
  // Avoids dividing by zero when the slider has no width, as outside a canvas.
  if (rect.w <= 0.0f) return;
  const float t = std::clamp((point.x - rect.x) / rect.w, 0.0f, 1.0f);
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals(SelectionState state) {
  Selectable::UpdateVisuals(state);
  const float t = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = t;
  }
  // Equal anchors pin the handle to one point, while the fill above stretches from the left edge
  // to t.
  if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

}  // namespace engine
