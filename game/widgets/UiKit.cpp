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

namespace dropshaft::scenes {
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

engine::Entity& MakeElement(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                            Vector2 anchor, Vector2 size, Vector2 position) {
  engine::Entity& e = engine::CreateUiElement(engine, parent, name);
  e.GetComponent<engine::RectTransform>()->Pin(anchor, size, position);
  return e;
}

engine::Button& MakeButton(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                           const std::string& caption, Vector2 anchor, Vector2 size, Vector2 position,
                           Color color) {
  engine::Entity& e = MakeElement(engine, parent, name, anchor, size, position);
  auto& image = e.AddComponent<engine::UiImage>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = std::min(size.y * 0.3f, 40.0f);
  image.color = color;
  auto& button = e.AddComponent<engine::Button>();
  // The tints multiply the image's colour. The disabled colour also serves
  // on its own as an "off" colour (the settings panel paints the music and
  // sound buttons with it), so it is a muted grey-blue that reads as off
  // either way.
  button.colors.normalColor = {1.0f, 1.0f, 1.0f, 1.0f};
  button.colors.highlightedColor = {0.92f, 0.92f, 0.95f, 1.0f};
  button.colors.pressedColor = {0.62f, 0.62f, 0.68f, 1.0f};
  button.colors.disabledColor = {0.42f, 0.42f, 0.5f, 0.8f};
  e.AddComponent<ButtonClickSound>();
  if (!caption.empty()) {
    engine::Text& text = MakeText(engine, e.Id(), "Caption", caption, std::min(size.y * 0.42f, 60.0f),
                                  {0.5f, 0.5f}, size);
    text.bold = true;
    text.GetEntity().GetComponent<engine::RectTransform>()->Stretch(12.0f, 0.0f, 12.0f, 0.0f);
    auto& dimmer = e.AddComponent<CaptionDimmer>();
    dimmer.widget = &button;
    dimmer.caption = &text;
  }
  return button;
}

engine::Text& MakeText(engine::Engine& engine, engine::EntityId parent, const std::string& name,
                       const std::string& text, float fontSize, Vector2 anchor, Vector2 size, Vector2 position,
                       Color color) {
  engine::Entity& e = MakeElement(engine, parent, name, anchor, size, position);
  auto& t = e.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.raycastTarget = false;
  return t;
}

engine::UiImage& MakePanel(engine::Engine& engine, engine::EntityId parent, const std::string& name, Color color) {
  engine::Entity& e = engine::CreateUiElement(engine, parent, name);
  e.GetComponent<engine::RectTransform>()->Stretch();
  auto& image = e.AddComponent<engine::UiImage>();
  image.color = color;
  return image;
}

engine::Animator& MakeFade(engine::Engine& engine) {
  engine::Canvas& canvas = MakeCanvas(engine, "Fade Canvas", 100);
  engine::UiImage& image = MakePanel(engine, canvas.GetEntity().Id(), "Fade", Color{0.0f, 0.0f, 0.0f, 1.0f});
  engine::Ref<engine::UiImage> ref(&image);
  auto alpha = [ref](float a) {
    if (ref) ref->color.a = a;
  };
  // Only the fade to black blocks the pointer: a tap during the fade-in still
  // reaches the scene, and nothing can be pressed once the screen goes dark.
  auto blocks = [ref](float on) {
    if (ref) ref->raycastTarget = on > 0.5f;
  };
  auto c = std::make_shared<AnimatorController>();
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

engine::Animator& AddShowHideAnimator(engine::Engine& /*engine*/, engine::Entity& panel, bool unscaled) {
  auto* group = panel.GetComponent<engine::CanvasGroup>();
  if (group == nullptr) group = &panel.AddComponent<engine::CanvasGroup>();
  engine::Ref<engine::CanvasGroup> ref(group);
  auto alpha = [ref](float a) {
    if (ref) ref->alpha = a;
  };
  // Input follows visibility: a hidden panel lets every press through to
  // the screen beneath; a panel on its way out takes none.
  auto live = [ref](float on) {
    if (!ref) return;
    ref->blocksRaycasts = on > 0.0f;
    ref->interactable = on > 0.5f;
  };
  auto scale = ScaleSetter(&panel);
  constexpr float kShow = 0.25f;
  constexpr float kHide = 0.2f;
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Hidden", AnimationClip{}.Hold(alpha, 0.0f).Hold(live, 0.0f).Hold(scale, 0.9f))
      .AddState("Showing", AnimationClip{.duration = kShow}
                               .Track(alpha, {{0.0f, 0.0f}, {kShow, 1.0f}})
                               .Track(scale, {{0.0f, 0.9f}, {kShow * 0.7f, 1.03f}, {kShow, 1.0f}})
                               .Hold(live, 0.25f))
      .AddState("Visible", AnimationClip{}.Hold(alpha, 1.0f).Hold(live, 1.0f).Hold(scale, 1.0f))
      .AddState("Hiding", AnimationClip{.duration = kHide}
                              .Track(alpha, {{0.0f, 1.0f}, {kHide, 0.0f}})
                              .Track(scale, {{0.0f, 1.0f}, {kHide, 0.9f}})
                              .Hold(live, 0.25f))
      .OnTrigger("Hidden", "Show", "Showing")
      .OnEnd("Showing", "Visible")
      .OnTrigger("Visible", "Hide", "Hiding")
      .OnTrigger("Showing", "Hide", "Hiding")
      .OnEnd("Hiding", "Hidden")
      .OnTrigger("Hiding", "Show", "Showing");
  group->alpha = 0.0f;
  group->blocksRaycasts = false;
  group->interactable = false;
  panel.GetTransform().SetLocalScale({0.9f, 0.9f, 1.0f});
  auto& animator = panel.AddComponent<engine::Animator>();
  if (unscaled) animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  animator.SetController(std::move(c));
  return animator;
}

}  // namespace dropshaft::scenes
