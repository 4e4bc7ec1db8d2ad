#pragma once

#include <memory>

#include "engine/base/Image.h"
#include "engine/base/Vector2.h"
#include "engine/render/Painter.h"

namespace engine {

// A picture to draw: an image (shared, immutable) and the part of it used.
// An empty sprite draws nothing.
struct Sprite {
  std::shared_ptr<const Image> image;
  RectF rect;            // in image pixels
  Vector2 pivot;         // in pixels from the rect's bottom-left corner

  // A sprite of a rectangle of an image, as UI images and avatars use.
  static Sprite Create(std::shared_ptr<const Image> image, RectF rect, Vector2 pivot) {
    return Sprite{std::move(image), rect, pivot};
  }
  bool Empty() const { return !image || image->Empty(); }
};

}  // namespace engine
