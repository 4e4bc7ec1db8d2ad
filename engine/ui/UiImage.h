#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The shape an image without a picture fills.
enum class ImageShape { Rectangle, RoundedRectangle };

// A UI image (named apart from engine::Image, the pixel data a sprite
// shows). With a sprite it draws the sprite's picture stretched over its
// rectangle, tinted by its colour; without one it fills its shape in its
// colour, which is how panels and buttons look in a game that ships no
// picture files.
class UiImage : public Graphic {
 public:
  Sprite sprite;
  // Shown instead of `sprite` while it is not empty (an avatar loaded later).
  Sprite overrideSprite;
  ImageShape shape = ImageShape::Rectangle;
  // Corner radius of a rounded rectangle, in reference pixels.
  float cornerRadius = 24.0f;

  // The sprite drawn now: the override sprite, else the sprite (maybe empty).
  const Sprite& ActiveSprite() const { return overrideSprite.Empty() ? sprite : overrideSprite; }

  void Draw(Painter& painter, const UiLayout& layout, float alpha) const override;
};

}  // namespace engine
