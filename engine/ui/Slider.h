#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A horizontal slider: pressing or dragging on it sets the value from the
// pointer's place along its rectangle, left = minValue, right = maxValue.
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  // Raised with the new value whenever it changes.
  UiEvent<float> onValueChanged;
  // Optional parts placed from the value: the fill's right anchor and the
  // handle's horizontal anchors follow the normalised value.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  // Always within [minValue, maxValue], also before any value was set and
  // after the range was changed.
  float Value() const;
  // Clamped to [minValue, maxValue]; a value that is not a number is ignored.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // The value as a fraction of the range (0 for an empty range).
  float NormalizedValue() const;

  void OnPointerDown(Vector2 point) override;
  void OnDrag(Vector2 point) override;
  void UpdateVisuals(SelectionState state) override;
  bool PlacesParts() const override { return true; }

 private:
  void Set(float value, bool notify);
  float value_ = 0.0f;
};

}  // namespace engine
