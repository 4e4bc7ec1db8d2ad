/*
 * Builds UI entities from definitions, and the state machines that fade and scale them.
 * MakeElement creates and places the entity, and the text, image and button builders add their
 * components to it. The animations reach their targets through setters that hold a Ref and test it
 * before writing, so a target that has gone is skipped. Each controller is completed before an
 * Animator receives it.
 */
#include "game/widgets/UiKit.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/flow/ButtonClickSound.h"
#include "game/widgets/CaptionDimmer.h"

namespace dropshaft {
namespace {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Color;
using engine::Vector2;

constexpr float kFadeSeconds = 0.35f;

// Scales an entity evenly; the setter of a "pop" or "show" track.
std::function<void(float)> ScaleSetter(engine::Ref<engine::Entity> entity) {
  return [entity](float s) {
    if (entity) entity->GetTransform().SetLocalScale({s, s, 1.0f});
  };
}

}  // namespace

engine::Canvas& MakeCanvas(engine::Engine& engine, const std::string& name, int sortingOrder) {
  engine::Canvas& canvas = engine::CreateCanvas(engine, name);
  canvas.referenceResolution = {1080.0f, 1920.0f};
  canvas.sortingOrder = sortingOrder;
  canvas.expandToScreen = true;
  return canvas;
}

engine::Entity& MakeElement(engine::Engine& engine, engine::EntityId parent, const ElementDef& def) {
  engine::Entity& e = engine::CreateUiElement(engine, parent, def.name);
  auto& rect = *e.GetComponent<engine::RectTransform>();
  // Margins win: with `stretch` set, the anchor, size and position are ignored.
  if (def.stretch) {
    // The order is left, bottom, right, top; four floats in a wrong order would still compile.
    rect.Stretch(def.stretch->left, def.stretch->bottom, def.stretch->right, def.stretch->top);
  } else {
    rect.Pin(def.anchor, def.size, def.position);
  }
  return e;
}

engine::Text& MakeText(engine::Engine& engine, engine::EntityId parent, const TextDef& def) {
  // Placement is copied field by field, here and in MakeImage, so a placement field added to
  // ElementDef must be added in both.
  engine::Entity& e = MakeElement(
      engine, parent,
      {.name = def.name, .anchor = def.anchor, .size = def.size, .position = def.position, .stretch = def.stretch});
  auto& t = e.AddComponent<engine::Text>();
  t.text = def.text;
  t.fontSize = def.fontSize;
  t.color = def.color;
  t.bold = def.bold;
  t.face = def.face;
  t.raycastTarget = def.catchesPointer;
  return t;
}

engine::UiImage& MakeImage(engine::Engine& engine, engine::EntityId parent, const ImageDef& def) {
  engine::Entity& e = MakeElement(
      engine, parent,
      {.name = def.name, .anchor = def.anchor, .size = def.size, .position = def.position, .stretch = def.stretch});
  auto& image = e.AddComponent<engine::UiImage>();
  if (def.cornerRadius > 0.0f) {
    image.shape = engine::ImageShape::RoundedRectangle;
    image.cornerRadius = def.cornerRadius;
  }
  image.color = def.color;
  image.raycastTarget = def.catchesPointer;
  return image;
}

engine::UiImage& MakePanel(engine::Engine& engine, engine::EntityId parent, ImageDef def) {
  // The definition comes by value so that it can be changed here. Empty Margins are all zero,
  // which covers the whole parent.
  if (!def.stretch) def.stretch = Margins{};
  return MakeImage(engine, parent, def);
}

engine::Button& MakeButton(engine::Engine& engine, engine::EntityId parent, const ButtonDef& def) {
  engine::Entity& e =
      MakeElement(engine, parent, {.name = def.name, .anchor = def.anchor, .size = def.size, .position = def.position});
  if (def.canvasGroup) e.AddComponent<engine::CanvasGroup>();
  auto& image = e.AddComponent<engine::UiImage>();
  image.shape = engine::ImageShape::RoundedRectangle;
  // Zero counts as a given radius, and only a negative one is derived: a height of 120 gives 36, a
  // height of 200 gives 60 and is cut to 40.
  image.cornerRadius = def.cornerRadius >= 0.0f ? def.cornerRadius : std::min(def.size.y * 0.3f, 40.0f);
  image.color = def.color;
  auto& button = e.AddComponent<engine::Button>();
  // Leaves before the tints, the click sound and the caption, so a caption in the definition is
  // not built without the game's look.
  if (!def.gameLook) return button;
  // The tints multiply the image's colour. The disabled colour also serves
  // on its own as an "off" colour (the settings panel paints the music and
  // sound buttons with it), so it is a muted grey-blue that reads as off
  // either way.
  button.colors.normalColor = {1.0f, 1.0f, 1.0f, 1.0f};
  button.colors.highlightedColor = {0.92f, 0.92f, 0.95f, 1.0f};
  button.colors.pressedColor = {0.62f, 0.62f, 0.68f, 1.0f};
  button.colors.disabledColor = {0.42f, 0.42f, 0.5f, 0.8f};
  e.AddComponent<ButtonClickSound>();
  if (!def.caption.empty()) {
    // A height of 120 gives a font size of 50.4, and from about 143 up it stays at 60. A button
    // needs a height of about 96 for its caption to reach kSmallestCaption. The text does not
    // catch the pointer, so a press on it goes to the button beneath.
    engine::Text& text = MakeText(engine, e.Id(),
                                  {.name = "Caption",
                                   .text = def.caption,
                                   .fontSize = std::min(def.size.y * 0.42f, 60.0f),
                                   .stretch = Margins{.left = 12.0f, .right = 12.0f},
                                   .bold = true});
    // The dimmer sets the caption's alpha every frame, so an alpha written by other code does not
    // last; fade the button through a canvas group instead.
    auto& dimmer = e.AddComponent<CaptionDimmer>();
    dimmer.widget = &button;
    dimmer.caption = &text;
  }
  return button;
}

engine::Animator& MakeFade(engine::Engine& engine) {
  engine::Canvas& canvas = MakeCanvas(engine, "Fade Canvas", 100);
  // Opaque from the start, matching the first key of FadeIn, so the scene does not show before the
  // animator first runs.
  engine::UiImage& image =
      MakePanel(engine, canvas.GetEntity().Id(), {.name = "Fade", .color = Color{0.0f, 0.0f, 0.0f, 1.0f}});
  engine::Ref<engine::UiImage> ref(&image);
  auto alpha = [ref](float a) {
    if (ref) ref->color.a = a;
  };
  // Only the fade to black blocks the pointer: a tap during the fade-in still
  // reaches the scene, and nothing can be pressed once the screen goes dark.
  auto blocks = [ref](float on) {
    // Tracks carry floats, so the flag travels as 0 or 1 and is cut at one half.
    if (ref) ref->raycastTarget = on > 0.5f;
  };
  auto c = std::make_shared<AnimatorController>();
  // No entry state is set here: FadeIn, added first, is where the fade begins. "FadeOut" is taken
  // from FadeIn as well as Idle, so leaving a scene need not wait for its opening fade.
  // FadeOutCompleted has no way out, so the screen stays black until the canvas goes.
  c->AddState("FadeIn", AnimationClip{.duration = kFadeSeconds}
                            .Track(alpha, {{0.0f, 1.0f}, {kFadeSeconds, 0.0f}})
                            .Hold(blocks, 0.0f))
      .AddState("Idle", AnimationClip{}.Hold(alpha, 0.0f).Hold(blocks, 0.0f))
      .AddState("FadingOut", AnimationClip{.duration = kFadeSeconds}
                                 .Track(alpha, {{0.0f, 0.0f}, {kFadeSeconds, 1.0f}})
                                 .Hold(blocks, 1.0f))
      .AddState("FadeOutCompleted", AnimationClip{}.Hold(alpha, 1.0f).Hold(blocks, 1.0f))
      .OnEnd("FadeIn", "Idle")
      .OnTrigger("FadeIn", "FadeOut", "FadingOut")
      .OnTrigger("Idle", "FadeOut", "FadingOut")
      .OnEnd("FadingOut", "FadeOutCompleted");
  // MakePanel's image catches the pointer by default; this lets taps through until FadeIn's own
  // hold applies.
  image.raycastTarget = false;
  auto& animator = image.GetEntity().AddComponent<engine::Animator>();
  animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  animator.SetController(std::move(c));
  return animator;
}

engine::Animator& AddTextAnimator(engine::Engine& /*engine*/, engine::Text& text) {
  engine::Ref<engine::Text> ref(&text);
  auto alpha = [ref](float a) {
    if (ref) ref->color.a = a;
  };
  auto scale = ScaleSetter(&text.GetEntity());
  constexpr float kPop = 0.18f;
  constexpr float kFade = 0.4f;
  auto c = std::make_shared<AnimatorController>();
  // Idle has no clip, so it leaves alpha and scale as the last state set them, which keeps a faded
  // text invisible. Pop holds alpha at 1 and FadeOut holds scale at 1, so each clears what the
  // other left when it cuts in. The bump peaks at 1.3 after 0.063 s, and canTransitionToSelf lets
  // a second "Pop" restart it midway.
  c->AddState("Idle")
      .AddState("Pop", AnimationClip{.duration = kPop}
                           .Track(scale, {{0.0f, 1.0f}, {kPop * 0.35f, 1.3f}, {kPop, 1.0f}})
                           .Hold(alpha, 1.0f))
      .AddState("FadeOut", AnimationClip{.duration = kFade}
                               .Track(alpha, {{0.0f, 1.0f}, {kFade, 0.0f}})
                               .Hold(scale, 1.0f))
      .AddTransition({.to = "Pop", .trigger = "Pop", .canTransitionToSelf = true})
      .AddTransition({.to = "FadeOut", .trigger = "FadeOut"})
      .OnEnd("Pop", "Idle")
      .OnEnd("FadeOut", "Idle");
  auto& animator = text.GetEntity().AddComponent<engine::Animator>();
  animator.SetController(std::move(c));
  return animator;
}

std::shared_ptr<AnimatorController> ShowHideAnimations(engine::Entity& target, const ShowHideDef& def) {
  // A group already on the entity, such as one from ButtonDef::canvasGroup, is reused, so the
  // animation and its owner work on the same one.
  auto* group = target.GetComponent<engine::CanvasGroup>();
  if (group == nullptr) group = &target.AddComponent<engine::CanvasGroup>();
  engine::Ref<engine::CanvasGroup> ref(group);
  auto alpha = [ref](float a) {
    if (ref) ref->alpha = a;
  };
  // Input follows visibility: a hidden panel lets every press through to
  // the screen beneath; a panel on its way in or out takes none.
  auto live = [ref](float on) {
    // One number drives two flags: 0 clears both, 1 sets both, and 0.25 blocks raycasts without
    // being interactable, so a moving panel swallows presses instead of passing them on.
    if (!ref) return;
    ref->blocksRaycasts = on > 0.0f;
    ref->interactable = on > 0.5f;
  };
  auto scale = ScaleSetter(&target);
  // An exact comparison is enough, as 1 is a marker and not a computed value. With it, nothing
  // here writes the scale, and the widget keeps its own.
  const bool grows = def.hiddenScale != 1.0f;
  const bool gates = def.inputFollowsVisibility;
  const float show = def.showSeconds;
  const float hide = def.hideSeconds;
  const float small = def.hiddenScale;

  AnimationClip hidden = AnimationClip{}.Hold(alpha, 0.0f);
  AnimationClip showing = AnimationClip{.duration = show}.Track(alpha, {{0.0f, 0.0f}, {show, 1.0f}});
  AnimationClip rest = AnimationClip{}.Hold(alpha, 1.0f);
  AnimationClip hiding = AnimationClip{.duration = hide}.Track(alpha, {{0.0f, 1.0f}, {hide, 0.0f}});
  if (gates) {
    hidden.Hold(live, 0.0f);
    showing.Hold(live, 0.25f);
    rest.Hold(live, 1.0f);
    hiding.Hold(live, 0.25f);
  }
  if (grows) {
    hidden.Hold(scale, small);
    // With the defaults it goes from 0.9 to 1.03 at 0.175 s, then settles at 1 at 0.25 s.
    showing.Track(scale, {{0.0f, small}, {show * 0.7f, def.overshootScale}, {show, 1.0f}});
    rest.Hold(scale, 1.0f);
    hiding.Track(scale, {{0.0f, 1.0f}, {hide, small}});
  }
  // The event sits at the clip's end, so a "Show" that turns the panel back earlier skips the
  // call. An empty function is left out because calling one throws.
  if (def.onHidden) hiding.Event(hide, def.onHidden);

  auto c = std::make_shared<AnimatorController>();
  // The rest state's name comes from the definition and must differ from "Hidden", "Showing" and
  // "Hiding". The clips are moved from here and must not be used below.
  c->AddState("Hidden", std::move(hidden))
      .AddState("Showing", std::move(showing))
      .AddState(def.restState, std::move(rest))
      .AddState("Hiding", std::move(hiding))
      .SetEntryState(def.startHidden ? "Hidden" : def.restState);
  // Apart from the order of adding, the branches differ in one transition: only this one goes from
  // Hiding to Showing on "Show".
  if (def.showTurnsHideBack) {
    c->OnTrigger("Hidden", "Show", "Showing")
        .OnEnd("Showing", def.restState)
        .OnTrigger(def.restState, "Hide", "Hiding")
        .OnTrigger("Showing", "Hide", "Hiding")
        .OnEnd("Hiding", "Hidden")
        .OnTrigger("Hiding", "Show", "Showing");
  } else {
    c->OnTrigger(def.restState, "Hide", "Hiding")
        .OnTrigger("Showing", "Hide", "Hiding")
        .OnEnd("Hiding", "Hidden")
        .OnTrigger("Hidden", "Show", "Showing")
        .OnEnd("Showing", def.restState);
  }

  // Poses the target at once as its entry state will hold it, so it looks and responds correctly
  // before an animator runs. Keep these values in step with the Hidden and rest clips above.
  group->alpha = def.startHidden ? 0.0f : 1.0f;
  if (gates) {
    group->blocksRaycasts = !def.startHidden;
    group->interactable = !def.startHidden;
  }
  if (grows) {
    const float s = def.startHidden ? small : 1.0f;
    target.GetTransform().SetLocalScale({s, s, 1.0f});
  }
  return c;
}

engine::Animator& AddShowHideAnimator(engine::Entity& target, const ShowHideDef& def) {
  // This also adds the canvas group and poses the target, so both are done before the Animator is
  // added.
  auto controller = ShowHideAnimations(target, def);
  auto& animator = target.AddComponent<engine::Animator>();
  if (def.unscaled) animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  animator.SetController(std::move(controller));
  return animator;
}

}  // namespace dropshaft
