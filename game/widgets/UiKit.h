#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/core/EntityId.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace engine {
class Engine;
class Entity;
}  // namespace engine

namespace dropshaft {

// The game's colours: a dark night-blue ground with bright accents.
namespace palette {
inline constexpr engine::Color kBackground = engine::Color::FromHex(0x14141F);
inline constexpr engine::Color kPanel = engine::Color::FromHex(0x1F1F2E);
inline constexpr engine::Color kPanelEdge = engine::Color::FromHex(0x2A2A3D);
inline constexpr engine::Color kText = engine::Color::FromHex(0xF4F4F8);
inline constexpr engine::Color kTextDim = engine::Color::FromHex(0xA0A0B8);
inline constexpr engine::Color kTeal = engine::Color::FromHex(0x2EC4B6);
inline constexpr engine::Color kCoral = engine::Color::FromHex(0xFF6B6B);
inline constexpr engine::Color kAmber = engine::Color::FromHex(0xFFB627);
inline constexpr engine::Color kViolet = engine::Color::FromHex(0x9B5DE5);
inline constexpr engine::Color kSky = engine::Color::FromHex(0x3A86FF);
inline constexpr engine::Color kDisabled = engine::Color::FromHex(0x4A4A5E);
}  // namespace palette

// The game's widgets, built one way: each from a definition whose fields
// all have defaults, so a call names only what differs (as the engine's
// Rigidbody2DDef and SpriteRendererDef do). All of them may be called while
// a scene is being built (or any time outside a frame's destruction phase);
// sizes and positions are reference pixels of a 1080 x 1920 canvas, y up.

// The smallest caption of any screen, in reference pixels: 13.3 pixels on a
// phone 360 pixels wide (12 is the least a phone's browser should be asked
// to show; a player reads 13 at arm's length), 20 in the default 540 x 960
// window. Every caption the game builds is at least this large.
inline constexpr float kSmallestCaption = 40.0f;

// Margins of an element stretched over its parent.
struct Margins {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
};

// An empty UI element, pinned at `anchor` (fractions of the parent) with
// `size`, `position` offsetting it from the anchor; or, with `stretch`,
// stretched over the parent less those margins.
struct ElementDef {
  std::string name = "Element";
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 size{0.0f, 0.0f};
  engine::Vector2 position{0.0f, 0.0f};
  std::optional<Margins> stretch{};
};

// A caption. It lets the pointer through to what lies beneath unless it
// catches it itself.
struct TextDef {
  std::string name = "Text";
  std::string text{};
  float fontSize = 40.0f;
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 size{0.0f, 0.0f};
  engine::Vector2 position{0.0f, 0.0f};
  engine::Color color = palette::kText;
  std::optional<Margins> stretch{};
  bool bold = false;
  bool catchesPointer = false;
  // The display face is for the logo and the score; captions keep the text face.
  engine::FontFace face = engine::FontFace::Text;
};

// A plain image (rounded with a corner radius). It catches the pointer, so
// what lies beneath it gets nothing, unless told otherwise.
struct ImageDef {
  std::string name = "Image";
  engine::Color color = palette::kPanel;
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 size{0.0f, 0.0f};
  engine::Vector2 position{0.0f, 0.0f};
  std::optional<Margins> stretch{};
  float cornerRadius = 0.0f;  // 0: square corners
  bool catchesPointer = true;
};

// A rounded button in `color` with a centred caption (the child "Caption")
// when it has one. With the game's look it is tinted visibly darker while
// pressed and muted while disabled (its caption fades too: CaptionDimmer),
// and clicks (ButtonClickSound); without, it is a plain button whose parts
// the widget adds itself.
struct ButtonDef {
  std::string name = "Button";
  std::string caption{};
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 size{400.0f, 120.0f};
  engine::Vector2 position{0.0f, 0.0f};
  engine::Color color = palette::kTeal;
  float cornerRadius = -1.0f;  // below 0: from the height (0.3 of it, at most 40)
  bool gameLook = true;
  // A canvas group on the button's entity, ahead of its other parts, to fade
  // it as one.
  bool canvasGroup = false;
};

// How a panel or widget shows and hides through the canvas group on its
// entity (added if missing), on the triggers "Show" and "Hide": it fades
// (and grows) in through "Showing" to `restState`, and out through "Hiding"
// to "Hidden", where it is invisible.
struct ShowHideDef {
  // The state it rests in once shown.
  std::string restState = "Visible";
  // It starts hidden (and "Show" brings it in) or at rest.
  bool startHidden = true;
  float showSeconds = 0.25f;
  float hideSeconds = 0.2f;
  // A panel grows in from this scale, to `overshootScale` and back to its
  // size, and shrinks back to it; 1: it only fades.
  float hiddenScale = 0.9f;
  float overshootScale = 1.03f;
  // Input follows visibility: hidden, it lets every press through to the
  // screen beneath; on its way in or out it takes none. Off: the widget
  // keeps its own.
  bool inputFollowsVisibility = true;
  // "Show" during the fade-out turns it back in; off, the fade-out always
  // ends (and calls `onHidden`) first.
  bool showTurnsHideBack = true;
  // On real time: it moves while the game is paused.
  bool unscaled = false;
  // Called on the last frame of the fade-out.
  std::function<void()> onHidden{};
};

// A root canvas at the reference resolution that covers the whole screen
// (expandToScreen), so stretched backgrounds reach every edge while
// centre-anchored content keeps its place on any screen shape.
engine::Canvas& MakeCanvas(engine::Engine& engine, const std::string& name, int sortingOrder);

engine::Entity& MakeElement(engine::Engine& engine, engine::EntityId parent, const ElementDef& def);
engine::Text& MakeText(engine::Engine& engine, engine::EntityId parent, const TextDef& def);
engine::UiImage& MakeImage(engine::Engine& engine, engine::EntityId parent, const ImageDef& def);
// An image stretched over its parent (less the definition's margins, when
// it has them).
engine::UiImage& MakePanel(engine::Engine& engine, engine::EntityId parent, ImageDef def);
engine::Button& MakeButton(engine::Engine& engine, engine::EntityId parent, const ButtonDef& def);

// A full-screen fade on its own canvas (sorting order 100): starts black and
// fades in (0.35 s) to an idle, invisible, non-blocking state; trigger
// "FadeOut" plays a 0.35 s fade to black ending in the state
// "FadeOutCompleted", which blocks the pointer. Runs on unscaled time, so
// it works while the game is paused.
engine::Animator& MakeFade(engine::Engine& engine);

// Text animator: triggers "Pop" (a quick scale bump, back to "Idle") and
// "FadeOut" (alpha to 0, then back to "Idle"; the alpha comes back with the
// next "Pop"); attaches an Animator to the text's entity.
engine::Animator& AddTextAnimator(engine::Engine& engine, engine::Text& text);

// The show and hide animations of `target` (see ShowHideDef), and its
// canvas group and scale set as they start; for an animator the widget
// already has.
std::shared_ptr<engine::AnimatorController> ShowHideAnimations(engine::Entity& target, const ShowHideDef& def);
// The same on a new Animator of `target`.
engine::Animator& AddShowHideAnimator(engine::Entity& target, const ShowHideDef& def = {});

}  // namespace dropshaft
