/*
 * Builds the in-game canvas and wires it to the controllers that run it during play. Elements are
 * made from back to front: the colour flash and depth label, the top band and HUD, the steering
 * hint, then the pause panel and the continue offer. The helpers before BuildGameUi make animators
 * whose clips write alpha, scale, position, text or time scale through small setter functions, and
 * the states and triggers are joined by plain strings, so a renamed trigger must also be renamed
 * where it is fired. Controllers receive pointers to finished pieces, which is why each is filled
 * in after the elements it uses exist.
 */
#include "game/scenes/GameUi.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/PauseController.h"
#include "game/flow/AchievementToast.h"
#include "game/flow/ColourFlash.h"
#include "game/flow/DepthMarker.h"
#include "game/flow/PauseMenu.h"
#include "game/flow/RunHud.h"
#include "game/flow/SteeringHint.h"
#include "game/scenes/AdsIdentifiers.h"
#include "game/scenes/GameSounds.h"
#include "game/scenes/PlayerBadge.h"
#include "game/scenes/SafeAreaFitter.h"
#include "game/scenes/Tuning.h"
#include "game/scenes/WorldTemplates.h"
#include "game/signin/GooglePlayLoginButton.h"
#include "game/signin/SignInWidgets.h"
#include "game/widgets/UiKit.h"

namespace dropshaft::scenes {
namespace {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Keyframe;
using engine::Vector2;

// How long the continue offer stands before it expires.
constexpr float kOfferSeconds = 5.0f;
// Shared by the pause panel's two fades and by the offer's fade in and out. The offer's fade in
// runs inside its five seconds, not before them, so a longer fade leaves less time in which its
// buttons can be pressed.
constexpr float kPanelFadeSeconds = 0.25f;

// The result is dereferenced unchecked, so the button must have a Text on itself or below it. The
// buttons passed in here come from MakeButton with a caption.
engine::Text& CaptionOf(engine::Button& button) { return *button.GetEntity().GetComponentInChildren<engine::Text>(); }

// Makes the setter an animation track calls with each new value. It looks the group up again on
// each call and does nothing when the reference yields null, so the setter can outlive the panel.
std::function<void(float)> GroupAlpha(engine::Ref<engine::CanvasGroup> group) {
  return [group](float value) {
    if (engine::CanvasGroup* g = group.Get()) {
      g->alpha = value;
      // A panel that is not fully in takes no input and lets presses through.
      g->interactable = value >= 0.99f;
      // The two thresholds differ on purpose of effect: at an alpha of 0.5 the group is not
      // interactable yet still blocks raycasts, and at 0.01 or below it does neither. A hidden
      // panel therefore has to be held at 0 or it would cover what lies beneath.
      g->blocksRaycasts = value > 0.01f;
    }
  };
}

// Writes the alpha alone, so the text keeps the red, green and blue it was built with while it
// fades.
std::function<void(float)> TextAlpha(engine::Ref<engine::Text> text) {
  return [text](float value) {
    if (engine::Text* t = text.Get()) t->color.a = value;
  };
}

// Scales x and y by the same value and leaves z at 1. It overwrites the local scale, so an entity
// animated this way cannot keep another scale set elsewhere.
std::function<void(float)> Scale(engine::Ref<engine::Entity> entity) {
  return [entity](float value) {
    if (engine::Entity* e = entity.Get()) e->GetTransform().SetLocalScale({value, value, 1.0f});
  };
}

// The combo counter is invisible until a combo of two shows it; it pops on
// every step and fades when the combo ends.
engine::Animator& AddComboAnimator(engine::Text& combo) {
  // The clips run long after this function has returned, so they capture references that are
  // checked on use, not the plain C++ reference that came in.
  engine::Ref<engine::Text> text(&combo);
  engine::Ref<engine::Entity> entity(&combo.GetEntity());
  AnimatorController c;
  // Hidden sets no scale, although Fading leaves the text at 1.4. That does no harm because Popped
  // is the way back into view and its first key sets the scale to 1.3 before it settles at 1.0.
  c.AddState("Hidden", AnimationClip{}.Hold(TextAlpha(text), 0.0f))
      .AddState("Popped", AnimationClip{.duration = 0.18f}
                              .Hold(TextAlpha(text), 1.0f)
                              .Track(Scale(entity), {{0.0f, 1.3f}, {0.18f, 1.0f}}))
      .AddState("Shown", AnimationClip{}.Hold(TextAlpha(text), 1.0f).Hold(Scale(entity), 1.0f))
      .AddState("Fading", AnimationClip{.duration = 0.4f}
                              .Track(TextAlpha(text), {{0.0f, 1.0f}, {0.4f, 0.0f}})
                              .Track(Scale(entity), {{0.0f, 1.0f}, {0.4f, 1.4f}}));
  // Pop may enter Popped while Popped is still playing, so two combo steps less than 0.18 seconds
  // apart each restart the pop. When no further step comes, Popped runs out into Shown, which
  // holds full alpha and normal size until FadeOut.
  c.AddTransition({.from = "", .to = "Popped", .trigger = "Pop", .canTransitionToSelf = true})
      .OnEnd("Popped", "Shown")
      .FromAnyState("FadeOut", "Fading")
      .OnEnd("Fading", "Hidden");
  auto& animator = combo.GetEntity().AddComponent<engine::Animator>();
  // The finished controller is moved into a shared const object, so the local one must not be used
  // after this line and the states cannot be edited later.
  animator.SetController(std::make_shared<const AnimatorController>(std::move(c)));
  return animator;
}

// The pause panel: its animation moves the pause controller's time scale on
// unscaled time, so the game slows to a stop while the panel comes in and
// picks up again while it goes.
engine::Animator& AddPauseAnimator(engine::Entity& panel, PauseController& pause) {
  // The panel must already carry its CanvasGroup here: the reference is taken once, and without a
  // group the setter would silently change nothing.
  engine::Ref<engine::CanvasGroup> group(panel.GetComponent<engine::CanvasGroup>());
  engine::Ref<PauseController> controller(&pause);
  // Only the PauseController's own field is written. This function does not touch the engine's
  // clock itself.
  auto timeScale = [controller](float value) {
    if (PauseController* p = controller.Get()) p->timeScale = value;
  };
  AnimatorController c;
  // Each of the four states drives both values, so panel and time scale cannot drift apart: hidden
  // means alpha 0 and scale 1, visible means alpha 1 and scale 0, and the two fades run between
  // these pairs in opposite directions over 0.25 seconds. A new state would have to set both as
  // well.
  c.AddState("PauseHidden", AnimationClip{}.Hold(GroupAlpha(group), 0.0f).Hold(timeScale, 1.0f))
      .AddState("PauseShow", AnimationClip{.duration = kPanelFadeSeconds}
                                 .Track(GroupAlpha(group), {{0.0f, 0.0f}, {kPanelFadeSeconds, 1.0f}})
                                 .Track(timeScale, {{0.0f, 1.0f}, {kPanelFadeSeconds, 0.0f}}))
      .AddState("PauseVisible", AnimationClip{}.Hold(GroupAlpha(group), 1.0f).Hold(timeScale, 0.0f))
      .AddState("PauseHide", AnimationClip{.duration = kPanelFadeSeconds}
                                 .Track(GroupAlpha(group), {{0.0f, 1.0f}, {kPanelFadeSeconds, 0.0f}})
                                 .Track(timeScale, {{0.0f, 0.0f}, {kPanelFadeSeconds, 1.0f}}));
  // Show is wired only from PauseHidden and Hide only from PauseVisible. A fade that has begun has
  // no trigger leading out of it, so it reaches its end and the time scale lands on exactly 0 or
  // 1.
  c.OnTrigger("PauseHidden", "Show", "PauseShow")
      .OnEnd("PauseShow", "PauseVisible")
      .OnTrigger("PauseVisible", "Hide", "PauseHide")
      .OnEnd("PauseHide", "PauseHidden");
  auto& animator = panel.AddComponent<engine::Animator>();
  // On scaled time the panel would slow itself down as it came in, and once the scale stood at 0
  // PauseHide could never advance to bring it back up.
  animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  animator.SetController(std::make_shared<const AnimatorController>(std::move(c)));
  return animator;
}

// The continue offer: the card comes in, a bar and a number count the
// seconds down, and at zero the offer is "Expired".
engine::Animator& AddContinueAnimator(engine::Entity& panel, engine::Entity& bar, engine::Text& seconds) {
  // As with the pause panel, the CanvasGroup must be on the entity before this call.
  engine::Ref<engine::CanvasGroup> group(panel.GetComponent<engine::CanvasGroup>());
  engine::Ref<engine::Entity> barRef(&bar);
  engine::Ref<engine::Text> secondsRef(&seconds);
  // Only x is scaled, so the bar keeps its height. It empties towards its left end because
  // BuildGameUi puts the bar's pivot there.
  auto barFill = [barRef](float value) {
    if (engine::Entity* b = barRef.Get()) b->GetTransform().SetLocalScale({value, 1.0f, 1.0f});
  };
  // Rounding up makes the number match what a player expects of a countdown: 5.0 and 4.2 both read
  // 5, 0.3 still reads 1, and 0 appears only when the time is really up.
  auto countdown = [secondsRef](float value) {
    if (engine::Text* t = secondsRef.Get()) t->text = fmt::format("{}", static_cast<int>(std::ceil(value)));
  };
  AnimatorController c;
  // The bar and the number run over the whole clip, from 1 to 0 and from 5 to 0, so they reach
  // zero together and at the moment the state ends. Expired starts at 0.99, the limit in
  // GroupAlpha, so the buttons stop being interactable as soon as the fade moves below it.
  c.AddState("Hidden", AnimationClip{}.Hold(GroupAlpha(group), 0.0f))
      .AddState("Offer", AnimationClip{.duration = kOfferSeconds}
                             .Track(GroupAlpha(group), {{0.0f, 0.0f}, {kPanelFadeSeconds, 1.0f}})
                             .Track(barFill, {{0.0f, 1.0f}, {kOfferSeconds, 0.0f}})
                             .Track(countdown, {{0.0f, kOfferSeconds}, {kOfferSeconds, 0.0f}}))
      .AddState("Expired", AnimationClip{.duration = kPanelFadeSeconds}
                               .Track(GroupAlpha(group), {{0.0f, 0.99f}, {kPanelFadeSeconds, 0.0f}}));
  // Hide works from any state and cuts straight to Hidden without a fade. Expired has no other way
  // out, and Show is wired only from Hidden, so after an expired offer Hide must come first before
  // another offer can be shown.
  c.OnTrigger("Hidden", "Show", "Offer").OnEnd("Offer", "Expired").FromAnyState("Hide", "Hidden");
  auto& animator = panel.AddComponent<engine::Animator>();
  animator.SetController(std::make_shared<const AnimatorController>(std::move(c)));
  return animator;
}

// The first run's steering hint: a caption on a plate in the lower half of
// the play area with arrows that keep pointing out to either side, and for
// a finger the two halves of the screen breathing in turn. It lets every
// press through to the game.
void BuildSteeringHint(engine::Engine& engine, engine::EntityId root) {
  engine::Entity& hint =
      MakeElement(engine, root, {.name = "SteeringHint", .anchor = {0.5f, 0.5f}, .size = {1080.0f, 1920.0f}});
  // Stretched to its parent, so the hint follows the real canvas and the 1080 by 1920 given above
  // is only a starting size.
  hint.GetComponent<engine::RectTransform>()->Stretch();
  auto& group = hint.AddComponent<engine::CanvasGroup>();
  group.blocksRaycasts = false;
  group.interactable = false;

  // The two pads and the centre line get a parent of their own, because the controller receives it
  // as touchPads and can treat them apart from the plate and arrows, which suit keys and tilting
  // too.
  engine::Entity& pads =
      MakeElement(engine, hint.Id(), {.name = "SteeringPads", .anchor = {0.5f, 0.5f}, .size = {1080.0f, 1920.0f}});
  pads.GetComponent<engine::RectTransform>()->Stretch();
  // Builds one half of the screen. An anchorX of 0 spans x from 0 to 0.5 of the parent and any
  // other value spans 0.5 to 1, so the comparison relies on the caller passing exactly 0.
  auto pad = [&](const std::string& name, float anchorX) -> engine::UiImage& {
    engine::Entity& e =
        MakeElement(engine, pads.Id(), {.name = name, .anchor = {anchorX, 0.5f}, .size = {540.0f, 1920.0f}});
    auto* rect = e.GetComponent<engine::RectTransform>();
    rect->anchorMin = {anchorX == 0.0f ? 0.0f : 0.5f, 0.0f};
    rect->anchorMax = {anchorX == 0.0f ? 0.5f : 1.0f, 1.0f};
    // With the anchors spread over half the parent, sizeDelta is the size added to that span. Zero
    // makes the pad fill its half exactly, whereas the 540 by 1920 it was created with would be
    // added on top.
    rect->sizeDelta = {0.0f, 0.0f};
    rect->anchoredPosition = {0.0f, 0.0f};
    auto& image = e.AddComponent<engine::UiImage>();
    // Starts fully transparent; the HintShown clip moves the alpha between 0.03 and 0.16, faint
    // enough to see the shaft through it.
    image.color = engine::Color{palette::kTeal.r, palette::kTeal.g, palette::kTeal.b, 0.0f};
    image.raycastTarget = false;
    return image;
  };
  engine::Ref<engine::UiImage> left(&pad("SteeringPadLeft", 0.0f));
  engine::Ref<engine::UiImage> right(&pad("SteeringPadRight", 1.0f));
  engine::Entity& line =
      MakeElement(engine, pads.Id(), {.name = "SteeringCentreLine", .anchor = {0.5f, 0.5f}, .size = {6.0f, 1920.0f}});
  auto& lineImage = line.AddComponent<engine::UiImage>();
  lineImage.color = engine::Color{palette::kText.r, palette::kText.g, palette::kText.b, 0.18f};
  lineImage.raycastTarget = false;
  line.GetComponent<engine::RectTransform>()->anchorMin = {0.5f, 0.0f};
  line.GetComponent<engine::RectTransform>()->anchorMax = {0.5f, 1.0f};
  // The anchors now span the full height at x 0.5, so this means 6 units wide and no height beyond
  // the parent's.
  line.GetComponent<engine::RectTransform>()->sizeDelta = {6.0f, 0.0f};

  engine::Entity& plate = MakeElement(
      engine, hint.Id(),
      {.name = "SteeringPlate", .anchor = {0.5f, 0.5f}, .size = {760.0f, 230.0f}, .position = {0.0f, -560.0f}});
  auto& plateImage = plate.AddComponent<engine::UiImage>();
  plateImage.color = engine::Color{palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 0.92f};
  plateImage.shape = engine::ImageShape::RoundedRectangle;
  plateImage.cornerRadius = 40.0f;
  plateImage.raycastTarget = false;
  // Made without words, since the controller holds three wordings and the right one depends on how
  // the player steers.
  engine::Text& caption =
      MakeText(engine, plate.Id(),
               {.name = "SteeringCaption", .fontSize = 48.0f, .anchor = {0.5f, 0.5f}, .size = {640.0f, 200.0f}});
  caption.bold = true;
  engine::Text& leftArrow = MakeText(engine, hint.Id(),
                                     {.name = "SteeringArrowLeft",
                                      .text = "\u25C0",
                                      .fontSize = 90.0f,
                                      .anchor = {0.5f, 0.5f},
                                      .size = {140.0f, 140.0f},
                                      .position = {-470.0f, -560.0f},
                                      .color = palette::kTeal});
  engine::Text& rightArrow = MakeText(engine, hint.Id(),
                                      {.name = "SteeringArrowRight",
                                       .text = "\u25B6",
                                       .fontSize = 90.0f,
                                       .anchor = {0.5f, 0.5f},
                                       .size = {140.0f, 140.0f},
                                       .position = {470.0f, -560.0f},
                                       .color = palette::kTeal});

  engine::Ref<engine::CanvasGroup> groupRef(&group);
  // GroupAlpha is not used here, because it would turn blocksRaycasts on as soon as the hint
  // became visible, and the hint would then take the very presses it is teaching.
  auto alpha = [groupRef](float value) {
    if (engine::CanvasGroup* g = groupRef.Get()) g->alpha = value;
  };
  auto padAlpha = [](engine::Ref<engine::UiImage> image) {
    return [image](float value) {
      if (engine::UiImage* i = image.Get()) i->color.a = value;
    };
  };
  // Side is -1 for the left arrow and 1 for the right, so a growing offset moves both outwards: at
  // 36 they stand at -506 and 506. The whole position is written, which repeats the 470 and -560
  // used to place the arrows above; change both places together.
  auto arrowX = [](engine::Ref<engine::Entity> arrow, float side) {
    return [arrow, side](float offset) {
      if (engine::Entity* e = arrow.Get())
        e->GetComponent<engine::RectTransform>()->anchoredPosition = {side * (470.0f + offset), -560.0f};
    };
  };
  // One full turn of the hint, left half first. The left arrow and pad peak at 0.4 seconds and are
  // back at 0.8, then the right ones peak at 1.2 and are back at 1.6.
  constexpr float kBeat = 1.6f;
  AnimatorController c;
  // In the looping HintShown each track ends on the value it began with, so the loop has no
  // visible jump. The alpha goes to 1 at once on Show, and only leaving is faded, over half a
  // second.
  c.AddState("HintHidden", AnimationClip{}.Hold(alpha, 0.0f))
      .AddState("HintShown",
                AnimationClip{.duration = kBeat, .loop = true}
                    .Track(alpha, {{0.0f, 1.0f}, {kBeat, 1.0f}})
                    .Track(arrowX(engine::Ref<engine::Entity>(&leftArrow.GetEntity()), -1.0f),
                           {{0.0f, 0.0f}, {kBeat * 0.25f, 36.0f}, {kBeat * 0.5f, 0.0f}, {kBeat, 0.0f}})
                    .Track(arrowX(engine::Ref<engine::Entity>(&rightArrow.GetEntity()), 1.0f),
                           {{0.0f, 0.0f}, {kBeat * 0.5f, 0.0f}, {kBeat * 0.75f, 36.0f}, {kBeat, 0.0f}})
                    .Track(padAlpha(left), {{0.0f, 0.03f}, {kBeat * 0.25f, 0.16f}, {kBeat * 0.5f, 0.03f}, {kBeat, 0.03f}})
                    .Track(padAlpha(right),
                           {{0.0f, 0.03f}, {kBeat * 0.5f, 0.03f}, {kBeat * 0.75f, 0.16f}, {kBeat, 0.03f}}))
      .AddState("HintLeaving", AnimationClip{.duration = 0.5f}.Track(alpha, {{0.0f, 1.0f}, {0.5f, 0.0f}}));
  // Hide is wired only from HintShown. HintLeaving ends in HintHidden, so the hint can be shown
  // again later.
  c.OnTrigger("HintHidden", "Show", "HintShown")
      .OnTrigger("HintShown", "Hide", "HintLeaving")
      .OnEnd("HintLeaving", "HintHidden");
  auto& animator = hint.AddComponent<engine::Animator>();
  animator.SetController(std::make_shared<const AnimatorController>(std::move(c)));

  // The controller sits on an entity of its own, outside the hint it is given, so it does not
  // depend on the hint's entity for its own place in the scene.
  auto& teach = engine.CreateEntity("SteeringHintController").AddComponent<SteeringHint>();
  teach.hint = &hint;
  teach.animator = &animator;
  teach.caption = &caption;
  teach.touchPads = &pads;
  // One wording each for keys, touch and tilt. The touch wording speaks of the centre, which is
  // the line drawn between the pads, so it makes sense only while touchPads is visible.
  teach.keyWords = "STEER WITH \u2190 \u2192 OR A / D";
  teach.touchWords = "HOLD LEFT OR RIGHT OF THE CENTRE";
  teach.tiltWords = "TILT THE PHONE TO STEER";
  teach.steerThreshold = tuning::kHintSteerThreshold;
  teach.steerSeconds = tuning::kHintSteerSeconds;
  teach.graceSeconds = tuning::kHintGraceSeconds;
  teach.graceMargin = tuning::kHintGraceMargin;
}

}  // namespace

// Creation order matters here, since children of the canvas are stacked as they are made and later
// ones cover earlier ones. Full-screen pieces hang from root, while what the player reads or
// presses during play hangs from hud, inside the safe area.
void BuildGameUi(engine::Engine& engine) {
  engine::Canvas& canvas = MakeCanvas(engine, "GameCanvas", 0);
  const engine::EntityId root = canvas.GetEntity().Id();

  // A flash over the shaft when its colour moves on, under the HUD.
  engine::UiImage& flashImage =
      MakePanel(engine, root, {.name = "ColourFlash", .color = engine::Color{1.0f, 1.0f, 1.0f, 0.0f}});
  // The flash starts at alpha 0 but is still there, so it must not be a raycast target or it could
  // take presses meant for the game.
  flashImage.raycastTarget = false;
  engine.CreateEntity("ColourFlashController").AddComponent<ColourFlash>().flash = &flashImage;

  // The depth written over the left end of each depth band's line, outlined
  // like the combo so a platform passing behind leaves it legible; under the
  // HUD's band, which it scrolls beneath.
  engine::Text& depthLabel = MakeText(engine, root,
                                      {.name = "DepthMarkerLabel",
                                       .text = "",
                                       .fontSize = 40.0f,
                                       .anchor = {0.0f, 0.5f},
                                       .size = {300.0f, 56.0f},
                                       .position = {24.0f, 4.0f},
                                       .color = palette::kTextDim});
  depthLabel.alignment = engine::TextAlign::Left;
  depthLabel.bold = true;
  depthLabel.outlineWidth = 6.0f;
  depthLabel.outlineColor = palette::kBackground;
  // The pivot moves to the lower left corner, so the 24 and 4 in the position become the gaps from
  // the anchor to the text's left and bottom edges, and the depth is written just above its line.
  depthLabel.GetEntity().GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.0f};
  engine.CreateEntity("DepthMarker").AddComponent<DepthMarker>().label = &depthLabel;

  // The HUD's ground: a band along the top that the shaft scrolls under,
  // reaching up over whatever the phone keeps above its safe area.
  constexpr float kBandHeight = 310.0f;
  engine::Entity& band =
      MakeElement(engine, root, {.name = "TopBand", .anchor = {0.5f, 1.0f}, .size = {0.0f, kBandHeight}});
  {
    // The anchors span the full width at the top and the width of 0 adds nothing to it. The pivot
    // at the top edge makes the band grow downwards when its height changes.
    auto* rect = band.GetComponent<engine::RectTransform>();
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchoredPosition = {0.0f, 0.0f};
    auto& image = band.AddComponent<engine::UiImage>();
    image.color = engine::Color{palette::kBackground.r, palette::kBackground.g, palette::kBackground.b, 0.94f};
    image.raycastTarget = false;
    // Fixed to the band's bottom and stretched over its width, so the edge stays in place when the
    // band is made taller.
    engine::Entity& edge =
        MakeElement(engine, band.Id(), {.name = "TopBandEdge", .anchor = {0.5f, 0.0f}, .size = {0.0f, 4.0f}});
    auto* edgeRect = edge.GetComponent<engine::RectTransform>();
    edgeRect->anchorMin = {0.0f, 0.0f};
    edgeRect->anchorMax = {1.0f, 0.0f};
    edgeRect->pivot = {0.5f, 0.0f};
    edgeRect->anchoredPosition = {0.0f, 0.0f};
    auto& edgeImage = edge.AddComponent<engine::UiImage>();
    edgeImage.color = palette::kPanelEdge;
    edgeImage.raycastTarget = false;
  }
  // Everything the player reads or presses sits inside the safe area.
  engine::Entity& hudArea =
      MakeElement(engine, root, {.name = "HudArea", .anchor = {0.5f, 0.5f}, .size = {1080.0f, 1920.0f}});
  hudArea.GetComponent<engine::RectTransform>()->Stretch();
  // The fitter gets the band as well as its own area, because the band lies outside the safe area
  // and has to be fitted along with it. It takes the same kBandHeight the band was built with, so
  // the two cannot disagree.
  auto& fitter = hudArea.AddComponent<SafeAreaFitter>();
  fitter.canvas = &canvas;
  fitter.band = &band;
  fitter.bandHeight = kBandHeight;
  const engine::EntityId hud = hudArea.Id();

  // The {0} is a placeholder for the number, as in the combo's text further down; keep it when
  // rewording either one.
  engine::Text& score = MakeText(engine, hud,
                                 {.name = "ScoreText",
                                  .text = "{0}",
                                  .fontSize = 128.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {700.0f, 170.0f},
                                  .position = {0.0f, -60.0f},
                                  .face = engine::FontFace::Display});
  score.outlineWidth = 5.0f;
  score.outlineColor = palette::kBackground;
  AddTextAnimator(engine, score);
  engine::Text& daily = MakeText(engine, hud,
                                 {.name = "DailyCaption",
                                  .text = "DAILY",
                                  .fontSize = 42.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {640.0f, 56.0f},
                                  .position = {0.0f, -230.0f},
                                  .color = palette::kAmber});
  daily.bold = true;
  // Below the band, over the shaft: an outline keeps the combo readable on
  // every platform colour (amber platforms included).
  engine::Text& combo = MakeText(engine, hud,
                                 {.name = "ComboText",
                                  .text = "COMBO x{0}",
                                  .fontSize = 64.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {700.0f, 90.0f},
                                  .position = {0.0f, -345.0f},
                                  .color = palette::kAmber});
  combo.bold = true;
  combo.outlineWidth = 7.0f;
  combo.outlineColor = palette::kBackground;
  // The returned animator is not kept. It is a component on the combo text's own entity, and that
  // text is what the in-game controller is given.
  AddComboAnimator(combo);
  // Placed under root and not under hud, so the pads meet at the middle of the whole canvas and
  // not at the middle of the safe area. It is made before the pause and continue panels, so both
  // cover it.
  BuildSteeringHint(engine, root);

  // An achievement unlocked during play: a card under the HUD.
  engine::Entity& toastCard = MakeElement(
      engine, hud,
      {.name = "AchievementToast", .anchor = {0.5f, 1.0f}, .size = {820.0f, 170.0f}, .position = {0.0f, -470.0f}});
  {
    // The card appears while the ball is being steered, so neither the group nor its image may
    // take a press. The controller is given this group, not the entity, as its card.
    auto& group = toastCard.AddComponent<engine::CanvasGroup>();
    group.blocksRaycasts = false;
    group.interactable = false;
    auto& image = toastCard.AddComponent<engine::UiImage>();
    image.color = palette::kPanel;
    image.shape = engine::ImageShape::RoundedRectangle;
    image.cornerRadius = 40.0f;
    image.raycastTarget = false;
    engine::Text& head = MakeText(engine, toastCard.Id(),
                                  {.name = "AchievementToastTitle",
                                   .text = "\u2605 ACHIEVEMENT UNLOCKED",
                                   .fontSize = 40.0f,
                                   .anchor = {0.5f, 1.0f},
                                   .size = {780.0f, 60.0f},
                                   .position = {0.0f, -20.0f},
                                   .color = palette::kAmber});
    head.bold = true;
    engine::Text& name = MakeText(engine, toastCard.Id(),
                                  {.name = "AchievementToastName",
                                   .text = "",
                                   .fontSize = 54.0f,
                                   .anchor = {0.5f, 0.0f},
                                   .size = {780.0f, 80.0f},
                                   .position = {0.0f, 18.0f}});
    name.bold = true;
    auto& toast = engine.CreateEntity("AchievementToastController").AddComponent<AchievementToast>();
    toast.card = &group;
    toast.nameText = &name;
  }

  // Who is playing, in the top bar beside the score, opposite the pause
  // button: the login widget as a badge.
  GooglePlayLoginButtonDef badgeLook;
  // Its top-left corner level with the pause button's top, and narrow
  // enough to leave a four-digit score room in the middle.
  badgeLook.anchor = {0.0f, 1.0f};
  // The watched player's text below repeats this anchor, size and position so that it can stand in
  // for the badge; move them together.
  badgeLook.position = {40.0f, -102.0f};
  badgeLook.size = {330.0f, 96.0f};
  badgeLook.fontSize = 40.0f;
  badgeLook.background = palette::kPanel;
  badgeLook.startHidden = true;
  GooglePlayLoginButton& badge = CreateGooglePlayLoginButton(engine, hud, badgeLook);
  // The badge is the login widget used only for display. With input and raycasts both off, a press
  // on it starts no sign-in and is not held back from the game.
  badge.SetInteractable(false);
  badge.SetRaycast(false);
  engine.CreateEntity("PlayerBadge").AddComponent<PlayerBadge>().badge = &badge;
  // While a replay plays: who played it, in the badge's place.
  engine::Text& watched = MakeText(engine, hud,
                                   {.name = "WatchedPlayerText",
                                    .fontSize = 44.0f,
                                    .anchor = {0.0f, 1.0f},
                                    .size = {330.0f, 96.0f},
                                    .position = {40.0f, -102.0f},
                                    .color = palette::kAmber});
  watched.bold = true;
  watched.alignment = engine::TextAlign::Left;

  // Pause: a small button in the top corner and a panel over everything.
  engine::Entity& flow = engine.CreateEntity("GameFlow");
  // Added first because the pause animator needs a reference to it. The flow entity later also
  // carries RunHud, PauseMenu and InGameUIController, and this reference is still used after
  // RunHud has been added.
  auto& pause = flow.AddComponent<PauseController>();
  engine::Button& pauseButton = MakeButton(engine, hud,
                                           {.name = "PauseButton",
                                            .caption = "II",
                                            .anchor = {1.0f, 1.0f},
                                            .size = {140.0f, 140.0f},
                                            .position = {-40.0f, -80.0f},
                                            .color = palette::kPanelEdge});

  engine::UiImage& pausePanel =
      MakePanel(engine, root, {.name = "PausePanel", .color = engine::Color{0.08f, 0.08f, 0.12f, 0.85f}});
  engine::Entity& pauseEntity = pausePanel.GetEntity();
  // Must come before AddPauseAnimator, which looks the group up once. The panel is not hidden
  // here; the PauseHidden state does that by holding the alpha at 0.
  pauseEntity.AddComponent<engine::CanvasGroup>();
  // From the top: the title, RESUME (the one most wanted), the two ways
  // out side by side, and the two sound switches.
  engine::Text& pausedTitle = MakeText(engine, pauseEntity.Id(),
                                       {.name = "PausedTitle",
                                        .text = "PAUSED",
                                        .fontSize = 110.0f,
                                        .anchor = {0.5f, 0.5f},
                                        .size = {900.0f, 160.0f},
                                        .position = {0.0f, 420.0f}});
  pausedTitle.bold = true;
  engine::Button& unpause = MakeButton(engine, pauseEntity.Id(),
                                       {.name = "UnpauseButton",
                                        .caption = "RESUME",
                                        .anchor = {0.5f, 0.5f},
                                        .size = {640.0f, 160.0f},
                                        .position = {0.0f, 200.0f}});
  CaptionOf(unpause).fontSize = 64.0f;
  CaptionOf(unpause).color = palette::kBackground;
  // The paired buttons are 310 wide and centred 165 to either side, so they cover -320 to -10 and
  // 10 to 320: a gap of 20, and together the same 640 as RESUME above them.
  engine::Button& restart = MakeButton(engine, pauseEntity.Id(),
                                       {.name = "PauseRestartButton",
                                        .caption = "RESTART",
                                        .anchor = {0.5f, 0.5f},
                                        .size = {310.0f, 130.0f},
                                        .position = {-165.0f, 20.0f},
                                        .color = palette::kPanelEdge});
  engine::Button& toMenu = MakeButton(engine, pauseEntity.Id(),
                                      {.name = "PauseMenuButton",
                                       .caption = "MENU",
                                       .anchor = {0.5f, 0.5f},
                                       .size = {310.0f, 130.0f},
                                       .position = {165.0f, 20.0f},
                                       .color = palette::kPanelEdge});
  engine::Button& music = MakeButton(engine, pauseEntity.Id(),
                                     {.name = "PauseMusicButton",
                                      .caption = "MUSIC ON",
                                      .anchor = {0.5f, 0.5f},
                                      .size = {310.0f, 120.0f},
                                      .position = {-165.0f, -150.0f},
                                      .color = palette::kViolet});
  engine::Button& sound = MakeButton(engine, pauseEntity.Id(),
                                     {.name = "PauseSoundButton",
                                      .caption = "SOUND ON",
                                      .anchor = {0.5f, 0.5f},
                                      .size = {310.0f, 120.0f},
                                      .position = {165.0f, -150.0f},
                                      .color = palette::kSky});
  // The half-width buttons get smaller captions than RESUME's 64, so that longer words such as
  // SOUND ON have room in 310 units.
  for (engine::Button* b : {&restart, &toMenu, &music, &sound}) CaptionOf(*b).fontSize = 44.0f;
  MakeText(engine, pauseEntity.Id(),
           {.name = "PauseBackHint",
            .text = "BACK OR ESCAPE RESUMES",
            .fontSize = 40.0f,
            .anchor = {0.5f, 0.5f},
            .size = {900.0f, 60.0f},
            .position = {0.0f, -290.0f},
            .color = palette::kTextDim});
  // The link runs both ways: the controller holds the animator so it can trigger it, and the
  // animator's clips write the controller's timeScale.
  pause.pauseAnimator = &AddPauseAnimator(pauseEntity, pause);
  // Given the parts of the HUD that depend on the kind of run: the badge and the watched player's
  // caption share one spot, and the daily caption and pause button stand beside them.
  auto& runHud = flow.AddComponent<RunHud>();
  runHud.badge = &badge.GetEntity();
  runHud.pauseButton = &pauseButton;
  runHud.watchedCaption = &watched;
  runHud.dailyCaption = &daily;
  pause.pauseButton = &pauseButton;
  pause.unpauseButton = &unpause;
  auto& pauseMenu = flow.AddComponent<PauseMenu>();
  pauseMenu.restartButton = &restart;
  pauseMenu.menuButton = &toMenu;
  pauseMenu.musicButton = &music;
  pauseMenu.soundButton = &sound;
  // The on colours are the ones the two buttons were built with. Keep them equal, or a button
  // would change colour without its switch having changed.
  pauseMenu.musicOnColor = palette::kViolet;
  pauseMenu.soundOnColor = palette::kSky;
  pauseMenu.offColor = palette::kDisabled;

  // The continue offer: a card with its countdown and two choices.
  engine::UiImage& shade =
      MakePanel(engine, root, {.name = "ContinuePanel", .color = engine::Color{0.08f, 0.08f, 0.12f, 0.7f}});
  engine::Entity& offer = shade.GetEntity();
  // Needed before AddContinueAnimator, whose Hidden state then keeps the offer invisible and out
  // of the way of presses.
  offer.AddComponent<engine::CanvasGroup>();
  // From the top: the question, the seconds and their bar; from the
  // bottom: the two choices, with a clear gap above them so the bar is
  // never under a button.
  engine::Entity& card =
      MakeElement(engine, offer.Id(), {.name = "ContinueCard", .anchor = {0.5f, 0.5f}, .size = {900.0f, 960.0f}});
  auto& cardImage = card.AddComponent<engine::UiImage>();
  cardImage.color = palette::kPanel;
  cardImage.shape = engine::ImageShape::RoundedRectangle;
  cardImage.cornerRadius = 48.0f;
  MakeText(engine, card.Id(),
           {.name = "ContinueTitle",
            .text = "CONTINUE?",
            .fontSize = 96.0f,
            .anchor = {0.5f, 1.0f},
            .size = {820.0f, 130.0f},
            .position = {0.0f, -95.0f}});
  MakeText(engine, card.Id(),
           {.name = "ContinueHint",
            .text = "Watch a video to keep going",
            .fontSize = 44.0f,
            .anchor = {0.5f, 1.0f},
            .size = {820.0f, 70.0f},
            .position = {0.0f, -200.0f},
            .color = palette::kTextDim});
  // Matches the first value the countdown writes, which is kOfferSeconds rounded up. Once the
  // Offer state runs, the text comes from the clip and not from here.
  engine::Text& seconds = MakeText(engine, card.Id(),
                                   {.name = "ContinueSeconds",
                                    .text = "5",
                                    .fontSize = 120.0f,
                                    .anchor = {0.5f, 1.0f},
                                    .size = {300.0f, 150.0f},
                                    .position = {0.0f, -300.0f},
                                    .color = palette::kAmber});
  seconds.bold = true;
  engine::Entity& track = MakeElement(
      engine, card.Id(),
      {.name = "CountdownTrack", .anchor = {0.5f, 1.0f}, .size = {700.0f, 18.0f}, .position = {0.0f, -480.0f}});
  auto& trackImage = track.AddComponent<engine::UiImage>();
  trackImage.color = palette::kPanelEdge;
  trackImage.shape = engine::ImageShape::RoundedRectangle;
  trackImage.cornerRadius = 9.0f;
  trackImage.raycastTarget = false;
  engine::Entity& bar = MakeElement(
      engine, track.Id(),
      {.name = "CountdownBar", .anchor = {0.0f, 0.5f}, .size = {700.0f, 18.0f}, .position = {350.0f, 0.0f}});
  // With the pivot at the left end, scaling x shrinks the bar towards the left: at 0.5 it covers
  // the first 350 of the track's 700 units. The position is then set to 0, because the 350 it was
  // created with would push the bar half a track to the right.
  bar.GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.5f};
  bar.GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, 0.0f};
  auto& barImage = bar.AddComponent<engine::UiImage>();
  barImage.color = palette::kAmber;
  barImage.shape = engine::ImageShape::RoundedRectangle;
  barImage.cornerRadius = 9.0f;
  barImage.raycastTarget = false;
  engine::Button& continueButton = MakeButton(engine, card.Id(),
                                              {.name = "ContinueButton",
                                               .caption = "CONTINUE",
                                               .anchor = {0.5f, 0.0f},
                                               .size = {620.0f, 140.0f},
                                               .position = {0.0f, 260.0f},
                                               .color = palette::kCoral});
  engine::Button& restartButton = MakeButton(engine, card.Id(),
                                             {.name = "RestartButton",
                                              .caption = "RESTART",
                                              .anchor = {0.5f, 0.0f},
                                              .size = {620.0f, 110.0f},
                                              .position = {0.0f, 100.0f},
                                              .color = palette::kPanelEdge});
  // Made only now because its clips need the bar and the number, which are built along with the
  // card.
  engine::Animator& continueAnimator = AddContinueAnimator(offer, bar, seconds);

  engine::Animator& fade = MakeFade(engine);

  // Wired last, since it takes pieces from the HUD, the offer and the fade.
  auto& ui = flow.AddComponent<InGameUIController>();
  ui.scoreText = &score;
  ui.comboScoreText = &combo;
  ui.scoreAddInterval = tuning::kScoreAddInterval;
  // These are the ids 11 to 22, lowest first, the same ones GameSounds::Effects gives to the combo
  // clips. The order carries the rising pitch, so it must not be shuffled.
  ui.comboStepSounds = GameSounds::ComboSteps();
  ui.fadeAnimator = &fade;
  // This is the offer's RESTART button. The pause panel has its own, held in restart and given to
  // PauseMenu.
  ui.restartButton = &restartButton;
  ui.continueAnimator = &continueAnimator;
  ui.continueButton = &continueButton;
  ui.ballSpawnTemplate = BallSpawnerTemplate;
  ui.comeBackDuration = tuning::kComeBackSeconds;
  ui.gameId = AdsIdentifiers::GameId();
  ui.rewardAdId = AdsIdentifiers::RewardedPlacement();
}

}  // namespace dropshaft::scenes
