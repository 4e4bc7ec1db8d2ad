#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/base/Vector2.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class SpriteShape { Rectangle, RoundedRectangle, Circle, Image };

struct SpriteRendererDef {
  SpriteShape shape = SpriteShape::Rectangle;
  Color color{1, 1, 1, 1};
  // World units: the visible width and height before the transform's scale.
  Vector2 size{1, 1};
  int sortingOrder = 0;
  // Drawn when the shape is Image; an empty sprite draws nothing.
  Sprite sprite{};
  // Corner radius of a rounded rectangle, in world units.
  float cornerRadius = 0.1f;
  // At the High quality level a soft light of this colour, `glowSize`
  // world units across, is drawn under the shape. Alpha 0: no glow.
  Color glowColor{1, 1, 1, 0};
  float glowSize = 0.0f;
};

// Draws a shape or a picture in the world, centred on the entity's world
// position and `size` (times the transform's scale) across. Lower sorting
// orders are drawn first; equal orders in creation order. The render system
// draws it while the component is enabled and its entity active.
class SpriteRenderer final : public Component {
 public:
  explicit SpriteRenderer(SpriteRendererDef def = {}) : def_(std::move(def)) {}

  Color GetColor() const { return def_.color; }
  void SetColor(Color color) { def_.color = color; }
  Vector2 Size() const { return def_.size; }
  void SetSize(Vector2 size) { def_.size = size; }
  int SortingOrder() const { return def_.sortingOrder; }
  void SetSortingOrder(int order) { def_.sortingOrder = order; }
  SpriteShape Shape() const { return def_.shape; }
  void SetShape(SpriteShape shape) { def_.shape = shape; }
  const Sprite& GetSprite() const { return def_.sprite; }
  void SetSprite(Sprite sprite) { def_.sprite = std::move(sprite); }
  float CornerRadius() const { return def_.cornerRadius; }
  void SetCornerRadius(float radius) { def_.cornerRadius = radius; }
  Color GlowColor() const { return def_.glowColor; }
  float GlowSize() const { return def_.glowSize; }
  void SetGlow(Color color, float size) {
    def_.glowColor = color;
    def_.glowSize = size;
  }

 private:
  SpriteRendererDef def_;
};

}  // namespace engine
