#pragma once

#include <string>

#include "engine/anim/Animator.h"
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

namespace dropshaft::scenes {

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

// Scene-building helpers for the game's UI. All of them may be called while
// a scene is being built (or any time outside a frame's destruction phase);
// sizes and positions are reference pixels of a 1080 x 1920 canvas, y up.

// A root canvas at the reference resolution that covers the whole screen
// (expandToScreen), so stretched backgrounds reach every edge while
// centre-anchored content keeps its place on any screen shape.
engine::Canvas& MakeCanvas(engine::Engine& engine, const std::string& name, int sortingOrder);

// An empty UI element under `parent`, pinned at `anchor` (fractions of the
// parent) with the given size; `position` offsets it from the anchor.
engine::Entity& MakeElement(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                            engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 position = {});

// A rounded button in `color` with a centred caption (the child "Caption"),
// tinted visibly darker while pressed and muted while disabled (its caption
// fades too: CaptionDimmer), and with the click sound (ButtonClickSound) on
// its entity.
engine::Button& MakeButton(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                           const std::string& caption, engine::Vector2 anchor, engine::Vector2 size,
                           engine::Vector2 position = {}, engine::Color color = palette::kTeal);

// A caption; it lets the pointer through to what lies beneath.
engine::Text& MakeText(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                       const std::string& text, float fontSize, engine::Vector2 anchor, engine::Vector2 size,
                       engine::Vector2 position = {}, engine::Color color = palette::kText);

// A plain image stretched over its parent. It catches the pointer, so what
// lies beneath it gets nothing; clear raycastTarget to let presses through.
engine::UiImage& MakePanel(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                           engine::Color color);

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

// Panel animator with "Show"/"Hide" triggers and a "Hidden" state (scale and
// alpha in and out through a CanvasGroup on the entity, added if missing).
// It starts in "Hidden": invisible, letting the pointer through and taking
// no input; "Showing" leads to "Visible", "Hiding" back to "Hidden". With
// `unscaled` it plays on real time (a pause panel).
engine::Animator& AddShowHideAnimator(engine::Engine& engine, engine::Entity& panel, bool unscaled);

}  // namespace dropshaft::scenes
