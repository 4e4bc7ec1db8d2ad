#pragma once

#include <string>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class VerticalAlign { Top, Middle, Bottom };

// A caption or label, drawn with the painter's font in its colour, wrapped
// at word breaks to its rectangle's width and placed in it by its alignment.
// Captions do not catch the pointer unless told to, so a label over a
// button leaves the press to the button.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  // The font's pixel height in reference pixels; the canvas scales it.
  float fontSize = 40.0f;
  TextAlign alignment = TextAlign::Center;
  VerticalAlign verticalAlignment = VerticalAlign::Middle;
  bool bold = false;
  // The face: the text face of captions, or the display face of the logo
  // and the score.
  FontFace face = FontFace::Text;
  // Line distance as a multiple of the font size.
  float lineSpacing = 1.2f;
  // An outline around the glyphs (reference pixels wide; 0: none), drawn
  // under the text in its own colour, its alpha scaled with the text's, so
  // a caption stays legible over anything that passes behind it.
  float outlineWidth = 0.0f;
  Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

  void Draw(Painter& painter, const UiLayout& layout, float alpha) const override;

  // Every caption's size is multiplied by this (the player's "larger
  // text"); 1 by default. Main thread only.
  static void SetGlobalScale(float scale) { globalScale_ = scale > 0.0f ? scale : 1.0f; }
  static float GlobalScale() { return globalScale_; }

 private:
  // What a caption's measured layout depends on: its text, the painter
  // (its font), the face and the pixel size it is measured at, and the
  // rectangle it must fit.
  struct Measured {
    std::string text;
    const Painter* painter = nullptr;
    FontFace face = FontFace::Text;
    float size = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Compared field by field, so that a hit copies nothing.
    bool Is(const std::string& t, const Painter* p, FontFace f, float s, float w, float h) const {
      return painter == p && face == f && size == s && width == w && height == h && text == t;
    }
  };
  // The lines of the last draw. Measuring and wrapping was a third of a
  // frame's drawing although captions rarely change, so the lines are kept
  // and made again only when what they depend on changes.
  struct Lines {
    Measured of;
    std::vector<std::string> lines;
  };
  const std::vector<std::string>& LinesFor(Painter& painter, float size, float width) const;
  // The pixel size to draw at: the asked size times the global scale, but a
  // larger caption grows only as far as its rectangle holds it. A label
  // that fits its button at the normal size must not wrap onto the button's
  // other caption, or push a word past the button's edge, when it grows.
  float GrownSize(Painter& painter, float size, const RectF& rect) const;
  struct Growth {
    Measured of;
    float scale = 0.0f;
    float grown = 0.0f;
  };
  mutable Lines lines_;
  mutable Growth growth_;
  static inline float globalScale_ = 1.0f;
};

}  // namespace engine
