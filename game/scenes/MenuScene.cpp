/*
 * Assembles the main menu in one call: a backdrop in the world, the controls on a canvas, and the
 * settings and quit panels on canvases of their own. The builders mostly create and style widgets,
 * then store their addresses in controller components that do the work afterwards. The menu
 * controller is therefore made before the widgets it is given, and passed to the builders that add
 * to it. A widget must exist before it is wired, which fixes much of the order. The animations
 * write through setters that hold an engine::Ref and test it before each write.
 */
#include "game/scenes/MenuScene.h"

#include "game/scenes/MenuRunChoices.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "game/flow/ButtonClickSound.h"
#include "game/flow/DownloadButton.h"
#include "game/flow/Initializer.h"
#include "game/flow/IntroductionText.h"
#include "game/flow/MainMenuUIController.h"
#include "game/flow/RunResultDisplay.h"
#include "game/clients/Clients.h"
#include "game/flow/PlayerNameEntry.h"
#include "game/flow/SettingsUIController.h"
#include "game/flow/SettingsWords.h"
#include "game/scenes/AudioSetup.h"
#include "game/scenes/GameSounds.h"
#include "game/scenes/Tuning.h"
#include "game/signin/GPGController.h"
#include "game/signin/SignInWidgets.h"
#include "game/widgets/CaptionDimmer.h"
#include "game/widgets/UiKit.h"
#include "game/world/InputController.h"

namespace dropshaft::scenes {
namespace {

using engine::Color;
using engine::Entity;
using engine::EntityId;
using engine::Vector2;

constexpr Vector2 kCentre{0.5f, 0.5f};
// The menu's column of controls, in reference pixels.
constexpr float kColumn = 720.0f;
// The decorative platform row, in world units: in the gap between the
// sign-in button and the download banner.
constexpr float kRowY = -3.23f;

// Dereferences the lookup without a check, so the button must already have a text below it, as
// those made with a caption do. Use it before adding a second text to the same button, or the
// result depends on the search order.
engine::Text& CaptionOf(engine::Button& button) { return *button.GetEntity().GetComponentInChildren<engine::Text>(); }

// The world behind the menu: two platform rows with the shaft's hole and a
// ball that keeps bouncing on the upper one, drawn by the main camera.
void BuildBackdrop(engine::Engine& engine) {
  Entity& camera = engine.CreateEntity("Main Camera");
  camera.SetTag("MainCamera");
  camera.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
  auto& cam = camera.AddComponent<engine::Camera>();
  cam.orthographicSize = 5.0f;
  cam.backgroundColor = palette::kBackground;
  // At the High level the bottom of the menu glows like the shaft's depth.
  cam.backgroundBottomColor = {palette::kViolet.r, palette::kViolet.g, palette::kViolet.b, tuning::kBackdropStrength};

  auto slab = [&engine](const std::string& name, engine::Vector3 at, float width, Color color) {
    Entity& e = engine.CreateEntity(name);
    e.GetTransform().SetPosition(at);
    e.AddComponent<engine::SpriteRenderer>(engine::SpriteRendererDef{
        .shape = engine::SpriteShape::RoundedRectangle, .color = color, .size = {width, 0.22f}, .cornerRadius = 0.08f});
  };
  // Muted platform colours: the decoration stays behind the buttons. The
  // rows run far past the sides, so a wide screen shows them edge to edge.
  const Color upper = Color::Lerp(palette::kBackground, palette::kViolet, 0.45f);
  const Color lower = Color::Lerp(palette::kBackground, palette::kSky, 0.35f);
  // The hole follows from the numbers alone: the left slab runs from -6.3 - 5.5 = -11.8 to -0.8
  // and the right one from 7.1 - 6.5 = 0.6 to 13.6, leaving 1.4 open. Changing a width without
  // moving the centre shifts the hole's edge too.
  slab("Menu Platform", {-6.3f, kRowY, 0.0f}, 11.0f, upper);
  slab("Menu Platform", {7.1f, kRowY, 0.0f}, 13.0f, upper);
  // The lower hole is offset: these slabs cover -14 to 2 and 3 to 17, so the opening lies under
  // the upper right slab and the upper hole has solid platform beneath it.
  slab("Menu Platform", {-6.0f, kRowY - 1.3f, 0.0f}, 16.0f, lower);
  slab("Menu Platform", {10.0f, kRowY - 1.3f, 0.0f}, 14.0f, lower);

  // The ball's hop is sampled from a parabola; the animator loops it.
  Entity& ball = engine.CreateEntity("Menu Ball");
  // The floor is the height of the ball's centre at rest: the row's -3.23, plus half the slab's
  // 0.22, plus the ball's radius of 0.16, which gives -2.96. At x -1.5 the ball stands on the left
  // slab, which ends at -0.8. The slab and ball sizes are repeated here as plain numbers, so a
  // change to either has to be made in both places.
  constexpr float kX = -1.5f, kFloor = kRowY + 0.11f + 0.16f, kHeight = 0.5f, kPeriod = 0.7f;
  ball.GetTransform().SetPosition({kX, kFloor, 0.0f});
  ball.AddComponent<engine::SpriteRenderer>(engine::SpriteRendererDef{
      .shape = engine::SpriteShape::Circle, .color = palette::kAmber, .size = {0.32f, 0.32f}, .sortingOrder = 1,
      .glowColor = {palette::kAmber.r, palette::kAmber.g, palette::kAmber.b, tuning::kBallGlowAlpha},
      .glowSize = 0.32f * tuning::kBallGlowScale});
  std::vector<engine::Keyframe> hop;
  constexpr int kSamples = 16;
  // Counts to kSamples inclusive, giving 17 keys, so that the last one falls on the end of the
  // period. 4t(1 - t) is 0 at both ends and 1 in the middle: i = 8 gives t = 0.5, time 0.35 and
  // height -2.96 + 0.5 = -2.46. The first and last heights match, so the loop has no jump.
  for (int i = 0; i <= kSamples; ++i) {
    const float t = static_cast<float>(i) / kSamples;
    hop.push_back({t * kPeriod, kFloor + kHeight * 4.0f * t * (1.0f - t)});
  }
  // The clip keeps the setter after this function returns, so it holds a Ref instead of a bare
  // reference and does nothing once the ball is gone. kX needs no capture, being a constant whose
  // value alone is read.
  engine::Ref<Entity> ref(&ball);
  auto setY = [ref](float y) {
    if (ref) ref->GetTransform().SetPosition({kX, y, 0.0f});
  };
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddState("Bounce", engine::AnimationClip{.duration = kPeriod, .loop = true}.Track(setY, std::move(hop)));
  ball.AddComponent<engine::Animator>().SetController(std::move(c));
}

// The word on the run just played, where the one-time introduction stands
// on the very first visit (the two never meet: a run follows a visit that
// has shown the introduction): how the score stands against the best, the
// score, and the rows and longest combo. A new best or a first score pops
// in and keeps breathing; a new best also plays a fanfare.
void BuildRunResult(engine::Engine& engine, EntityId parent) {
  // Three lines from the block's centre: the verdict, the score, the stats.
  Entity& block = MakeElement(
      engine, parent, {.name = "RunResult", .anchor = kCentre, .size = {940.0f, 260.0f}, .position = {0.0f, 320.0f}});
  // The boxes are placed from the block's centre: the headline covers 50 to 130, the score -35 to
  // 45 and the stats -105 to -45. None of the three is given a text here; they are handed to the
  // display below.
  engine::Text& headline = MakeText(engine, block.Id(),
                                    {.name = "RunVerdictText",
                                     .fontSize = 58.0f,
                                     .anchor = kCentre,
                                     .size = {940.0f, 80.0f},
                                     .position = {0.0f, 90.0f},
                                     .color = palette::kAmber});
  headline.bold = true;
  engine::Text& score = MakeText(engine, block.Id(),
                                 {.name = "LastScoreText",
                                  .fontSize = 60.0f,
                                  .anchor = kCentre,
                                  .size = {940.0f, 80.0f},
                                  .position = {0.0f, 5.0f},
                                  .color = palette::kText,
                                  .face = engine::FontFace::Display});
  engine::Text& stats = MakeText(engine, block.Id(),
                                 {.name = "RunStatsText",
                                  .fontSize = 42.0f,
                                  .anchor = kCentre,
                                  .size = {940.0f, 60.0f},
                                  .position = {0.0f, -75.0f},
                                  .color = palette::kTextDim});

  // Two Refs, because the scale belongs to the entity and the opacity to the text; each setter
  // tests its own, so a clip that outlasts the headline writes nothing.
  engine::Ref<Entity> entity(&headline.GetEntity());
  engine::Ref<engine::Text> text(&headline);
  auto scale = [entity](float value) {
    if (Entity* e = entity.Get()) e->GetTransform().SetLocalScale({value, value, 1.0f});
  };
  // Writes only the alpha, so the headline keeps whatever hue it has while a state plays.
  auto alpha = [text](float value) {
    if (engine::Text* t = text.Get()) t->color.a = value;
  };
  auto c = std::make_shared<engine::AnimatorController>();
  // Idle holds full size and opacity, for a headline that is not celebrated. Pop starts at a fifth
  // of the size, overshoots to 1.3 at 0.25 s and settles at 1, with the opacity already full at
  // 0.15 s. Glow starts and ends on scale 1 and alpha 1, the values Pop ends on, so neither the
  // handover nor the loop jumps.
  c->AddState("Idle", engine::AnimationClip{}.Hold(scale, 1.0f).Hold(alpha, 1.0f))
      .AddState("Pop", engine::AnimationClip{.duration = 0.45f}
                           .Track(scale, {{0.0f, 0.2f}, {0.25f, 1.3f}, {0.45f, 1.0f}})
                           .Track(alpha, {{0.0f, 0.0f}, {0.15f, 1.0f}}))
      .AddState("Glow", engine::AnimationClip{.duration = 1.2f, .loop = true}
                            .Track(scale, {{0.0f, 1.0f}, {0.6f, 1.08f}, {1.2f, 1.0f}})
                            .Track(alpha, {{0.0f, 1.0f}, {0.6f, 0.75f}, {1.2f, 1.0f}}));
  // The trigger has an edge from Idle only, so firing it again during Pop or Glow has no
  // transition to take. Pop runs on into Glow when its clip ends, and no edge leads out of Glow.
  c->AddTransition({.from = "Idle", .to = "Pop", .trigger = "Celebrate"}).OnEnd("Pop", "Glow");
  auto& animator = headline.GetEntity().AddComponent<engine::Animator>();
  animator.SetController(std::move(c));

  // SHARE, on the right of the score line where the platform can share
  // (the display shows it and makes room for it).
  engine::Button& share = MakeButton(engine, block.Id(),
                                     {.name = "ShareButton",
                                      .caption = "SHARE",
                                      .anchor = kCentre,
                                      .size = {250.0f, 80.0f},
                                      .position = {340.0f, 5.0f},
                                      .color = palette::kPanelEdge});
  engine::Text& shareCaption = CaptionOf(share);
  shareCaption.fontSize = kSmallestCaption;
  shareCaption.color = palette::kTeal;
  // Hidden until switched on, so a platform that cannot share needs no step to remove it. At 340
  // with a width of 250 it spans 215 to 465, just inside the block's half width of 470.
  share.GetEntity().SetActive(false);

  // The display sits on an entity of its own, so hiding the block or the share button does not
  // deactivate the component that controls them.
  auto& display = engine.CreateEntity("RunResultDisplay").AddComponent<RunResultDisplay>();
  display.shareButton = &share;
  display.block = &block;
  display.headlineText = &headline;
  display.scoreText = &score;
  display.statsText = &stats;
  display.celebrationAnimator = &animator;
  display.newBestSound = GameSounds::kNewBest;
  display.celebrationColor = palette::kAmber;
  display.plainColor = palette::kTextDim;
}

// A rounded card with a thin lighter rim, pinned like an element.
Entity& MakeCard(engine::Engine& engine, EntityId parent, const std::string& name, Vector2 anchor, Vector2 size,
                 Vector2 position, Color fill) {
  // The rim is the card itself, painted in the edge colour; a second panel inset by 4 on each side
  // leaves that much showing as the border. The rim is what is returned, so contents are parented
  // to it and placed against the full size, border included.
  Entity& rim = MakeElement(engine, parent, {.name = name, .anchor = anchor, .size = size, .position = position});
  auto& edge = rim.AddComponent<engine::UiImage>();
  edge.shape = engine::ImageShape::RoundedRectangle;
  edge.cornerRadius = 44.0f;
  edge.color = palette::kPanelEdge;
  engine::UiImage& inner = MakePanel(engine, rim.Id(), {.name = name + " Fill", .color = fill});
  inner.shape = engine::ImageShape::RoundedRectangle;
  // The rim's radius of 44 less the inset of 4, which keeps the border equally thick around the
  // corners.
  inner.cornerRadius = 40.0f;
  inner.raycastTarget = false;
  inner.GetEntity().GetComponent<engine::RectTransform>()->Stretch(4.0f, 4.0f, 4.0f, 4.0f);
  return rim;
}

// Puts a left-aligned heading across the card's 820-wide column, so its text starts at -410, in
// line with the left edge of the buttons below it. The entity's name is derived from the text:
// AUDIO becomes "AUDIO Label". The text is returned for a caller that has to hand it on, as
// happens with the tilt heading.
engine::Text& SectionLabel(engine::Engine& engine, EntityId parent, const std::string& text, float y) {
  engine::Text& label = MakeText(engine, parent,
                                 {.name = text + " Label",
                                  .text = text,
                                  .fontSize = 40.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {820.0f, 60.0f},
                                  .position = {0.0f, y},
                                  .color = palette::kTextDim});
  label.alignment = engine::TextAlign::Left;
  label.bold = true;
  return label;
}

// One half of the input-mode switch: a pill whose teal fill (the
// checkmark) shows while it is on.
engine::Toggle& MakeModeToggle(engine::Engine& engine, EntityId parent, const std::string& name,
                               const std::string& caption, Vector2 position, engine::ToggleGroup& group) {
  constexpr Vector2 kSize{400.0f, 120.0f};
  Entity& e = MakeElement(engine, parent, {.name = name, .anchor = {0.5f, 1.0f}, .size = kSize, .position = position});
  auto& back = e.AddComponent<engine::UiImage>();
  back.shape = engine::ImageShape::RoundedRectangle;
  back.cornerRadius = 36.0f;
  back.color = palette::kPanelEdge;
  auto& toggle = e.AddComponent<engine::Toggle>();
  toggle.colors.pressedColor = {0.7f, 0.7f, 0.75f, 1.0f};
  toggle.colors.disabledColor = {0.6f, 0.6f, 0.65f, 0.45f};
  engine::UiImage& check = MakePanel(engine, e.Id(), {.name = "Checkmark", .color = palette::kTeal});
  check.shape = engine::ImageShape::RoundedRectangle;
  // The back's radius of 36 less the inset of 6, as with the card's rim and fill.
  check.cornerRadius = 30.0f;
  check.raycastTarget = false;
  check.GetEntity().GetComponent<engine::RectTransform>()->Stretch(6.0f, 6.0f, 6.0f, 6.0f);
  toggle.graphic = &check;
  // Sharing the group is what ties the two modes together; the toggle itself stays a child of the
  // card, not of the group's entity.
  toggle.group = &group;
  engine::Text& text = MakeText(
      engine, e.Id(), {.name = "Caption", .text = caption, .fontSize = 44.0f, .anchor = kCentre, .size = kSize});
  text.bold = true;
  // Replaces the fixed size given above, so the caption fills the toggle whatever size that has.
  text.GetEntity().GetComponent<engine::RectTransform>()->Stretch();
  e.AddComponent<ButtonClickSound>();
  auto& dimmer = e.AddComponent<CaptionDimmer>();
  dimmer.widget = &toggle;
  dimmer.caption = &text;
  return toggle;
}

// Three choice buttons in a row (low, medium, high); the settings panel
// colours the chosen one's caption.
std::vector<engine::Button*> MakeChoiceRow(engine::Engine& engine, EntityId parent, const std::string& prefix,
                                           float y) {
  // The two lists run in parallel: the first is what the player reads, the second starts the
  // entity's name, with the prefix landing in the middle, as in LowQualityButton. The returned row
  // keeps low, medium and high at 0, 1 and 2, and the caller indexes it on that basis.
  const char* labels[] = {"LOW", "MEDIUM", "HIGH"};
  const char* names[] = {"Low", "Medium", "High"};
  std::vector<engine::Button*> row;
  // (i - 1) * 280 puts the centres at -280, 0 and 280. With a width of 260 that leaves gaps of 20
  // and fills -410 to 410, the same 820 as the headings.
  for (int i = 0; i < 3; ++i) {
    engine::Button& b = MakeButton(engine, parent,
                                   {.name = names[i] + prefix + "Button",
                                    .caption = labels[i],
                                    .anchor = {0.5f, 1.0f},
                                    .size = {260.0f, 110.0f},
                                    .position = {(i - 1) * 280.0f, y},
                                    .color = palette::kPanelEdge});
    CaptionOf(b).fontSize = 40.0f;
    row.push_back(&b);
  }
  return row;
}

// Lays the rows out at fixed offsets from the card's top edge; only the haptics and name rows
// depend on the device and the service. The settings controller is made early and its fields are
// filled as the widgets appear, while SettingsWords comes later because it takes over some of the
// same pointers. The settings button belongs to the menu page and is passed in, so it must exist
// before this call.
void BuildSettingsPanel(engine::Engine& engine, MainMenuUIController& menu, engine::Button& settingsButton) {
  // Keep this number between the menu's 0 and the quit panel's 20: the settings lie over the menu
  // and the quit question over both.
  engine::Canvas& canvas = MakeCanvas(engine, "Settings Canvas", 10);
  Entity& panel = engine::CreateUiElement(engine, canvas.GetEntity().Id(), "SettingsPanel");
  panel.GetComponent<engine::RectTransform>()->Stretch();
  engine::Animator& animator = AddShowHideAnimator(panel);
  // The dimmed backdrop takes every press while the panel is open.
  MakePanel(engine, panel.Id(), {.name = "Settings Backdrop", .color = Color{0.02f, 0.02f, 0.05f, 0.8f}});

  // Under the comfort switches: HAPTICS where something can buzz (a phone's
  // vibration, a controller's rumble: a switch that could do nothing is
  // not offered), and online play's PLAYER NAME; the card grows to hold them.
  const bool named = Clients::HasGameServices() && Clients::GameServices().Link() != services::ServiceLink::Local;
  const bool haptics = engine.App().CanVibrate();
  constexpr float kComfortY = -1250.0f;
  const float hapticsY = kComfortY - 120.0f;
  // The name row moves up into the space of a missing haptics row: -1370 - 125 = -1495 with
  // haptics, -1250 - 125 = -1375 without.
  const float playerY = (haptics ? hapticsY : kComfortY) - 125.0f;
  const float lastY = named ? playerY : haptics ? hapticsY : kComfortY;
  // The card reaches 360 past the offset of its lowest row: 1610 high with neither extra row, 1730
  // with haptics alone, 1735 with the name alone and 1855 with both. A further row has to be
  // worked into lastY, or it would run into the close button.
  Entity& card = MakeCard(engine, panel.Id(), "Settings Card", kCentre, {940.0f, 360.0f - lastY}, {0.0f, 0.0f},
                          palette::kPanel);
  const EntityId c = card.Id();
  engine::Text& title = MakeText(engine, c,
                                 {.name = "Settings Title",
                                  .text = "SETTINGS",
                                  .fontSize = 76.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {820.0f, 120.0f},
                                  .position = {0.0f, -60.0f}});
  title.bold = true;

  auto& settings = engine.CreateEntity("SettingsUI").AddComponent<SettingsUIController>();
  settings.settingsPanelAnimator = &animator;
  settings.mainMenuUI = &menu;
  settings.settingsButton = &settingsButton;

  SectionLabel(engine, c, "AUDIO", -210.0f);
  // Two columns: centres at -210 and 210 with a width of 400 give -410 to -10 and 10 to 410. The
  // mode toggles and the comfort switches use the same pair.
  settings.musicButton = &MakeButton(engine, c,
                                     {.name = "MusicButton",
                                      .caption = "MUSIC",
                                      .anchor = {0.5f, 1.0f},
                                      .size = {400.0f, 120.0f},
                                      .position = {-210.0f, -300.0f},
                                      .color = palette::kViolet});
  settings.soundButton = &MakeButton(engine, c,
                                     {.name = "SoundButton",
                                      .caption = "SOUND",
                                      .anchor = {0.5f, 1.0f},
                                      .size = {400.0f, 120.0f},
                                      .position = {210.0f, -300.0f},
                                      .color = palette::kSky});
  CaptionOf(*settings.musicButton).fontSize = 44.0f;
  CaptionOf(*settings.soundButton).fontSize = 44.0f;

  SectionLabel(engine, c, "CONTROLS", -430.0f);
  // This element only carries the group; the toggles are created beside it, with offsets measured
  // from the card.
  Entity& modes = MakeElement(
      engine, c, {.name = "InputModes", .anchor = {0.5f, 1.0f}, .size = {820.0f, 120.0f}, .position = {0.0f, -520.0f}});
  auto& group = modes.AddComponent<engine::ToggleGroup>();
  // With switching off disallowed, pressing the active mode leaves it on, so a steering mode stays
  // chosen.
  group.allowSwitchOff = false;
  settings.tiltModeToggle = &MakeModeToggle(engine, c, "TiltModeToggle", "TILT", {-210.0f, -520.0f}, group);
  settings.tapnholdModeToggle =
      &MakeModeToggle(engine, c, "TapnHoldModeToggle", "TAP & HOLD", {210.0f, -520.0f}, group);

  // The returned heading is kept here, unlike the other sections', because SettingsWords is given
  // it along with the three buttons.
  engine::Text& tiltLabel = SectionLabel(engine, c, "TILT SENSITIVITY", -650.0f);
  auto tilt = MakeChoiceRow(engine, c, "TiltSensivity", -740.0f);
  settings.lowTiltSensivityButton = tilt[0];
  settings.mediumTiltSensivityButton = tilt[1];
  settings.highTiltSensivityButton = tilt[2];
  settings.defaultTiltSensitivityTextColor = palette::kTextDim;
  settings.selectedTiltSensitivityTextColor = palette::kAmber;

  SectionLabel(engine, c, "GRAPHICS", -870.0f);
  auto quality = MakeChoiceRow(engine, c, "Quality", -960.0f);
  settings.lowQualityButton = quality[0];
  settings.mediumQualityButton = quality[1];
  settings.highQualityButton = quality[2];
  settings.defaultQualityTextColor = palette::kTextDim;
  settings.selectedQualityTextColor = palette::kAmber;

  // A row label and not a section heading, hence the narrower box: it ends at -10 and leaves the
  // right side to the button, which stands at the same 280 and width of 260 as the HIGH buttons
  // above.
  engine::Text& bloom = MakeText(engine, c,
                                 {.name = "Bloom Label",
                                  .text = "BLOOM",
                                  .fontSize = 40.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {400.0f, 110.0f},
                                  .position = {-210.0f, -1110.0f},
                                  .color = palette::kTextDim});
  bloom.alignment = engine::TextAlign::Left;
  bloom.bold = true;
  settings.bloomButton = &MakeButton(engine, c,
                                     {.name = "BloomButton",
                                      .caption = "On",
                                      .anchor = {0.5f, 1.0f},
                                      .size = {260.0f, 110.0f},
                                      .position = {280.0f, -1110.0f},
                                      .color = palette::kPanelEdge});
  CaptionOf(*settings.bloomButton).fontSize = 40.0f;

  // Comfort: two switches above the close button (and HAPTICS, below).
  engine::Button& reducedMotion = MakeButton(engine, c,
                                             {.name = "ReducedMotionButton",
                                              .caption = "LESS MOTION OFF",
                                              .anchor = {0.5f, 1.0f},
                                              .size = {400.0f, 100.0f},
                                              .position = {-210.0f, kComfortY},
                                              .color = palette::kPanelEdge});
  engine::Button& largerText = MakeButton(engine, c,
                                          {.name = "LargerTextButton",
                                           .caption = "LARGER TEXT OFF",
                                           .anchor = {0.5f, 1.0f},
                                           .size = {400.0f, 100.0f},
                                           .position = {210.0f, kComfortY},
                                           .color = palette::kPanelEdge});
  CaptionOf(reducedMotion).fontSize = 40.0f;
  CaptionOf(largerText).fontSize = 40.0f;
  // Copies pointers that the settings controller already holds, so it has to come after the music,
  // sound, bloom and tilt buttons are made; any earlier and it would copy fields that are not yet
  // filled.
  auto& words = engine.CreateEntity("SettingsWords").AddComponent<SettingsWords>();
  words.musicButton = settings.musicButton;
  words.soundButton = settings.soundButton;
  words.bloomButton = settings.bloomButton;
  words.reducedMotionButton = &reducedMotion;
  words.largerTextButton = &largerText;
  words.tiltSensitivityLabel = &tiltLabel;
  words.tiltSensitivityButtons = {tilt[0], tilt[1], tilt[2]};
  // Without haptics no button is made and hapticsButton keeps its default, which SettingsWords has
  // to cope with. The button has no partner in its row, so it takes the full 820.
  if (haptics) {
    engine::Button& buzz = MakeButton(engine, c,
                                      {.name = "HapticsButton",
                                       .caption = "HAPTICS ON",
                                       .anchor = {0.5f, 1.0f},
                                       .size = {820.0f, 100.0f},
                                       .position = {0.0f, hapticsY},
                                       .color = palette::kPanelEdge});
    CaptionOf(buzz).fontSize = 40.0f;
    words.hapticsButton = &buzz;
  }
  if (named) {
    // One row, as BLOOM's: the label on the left, the name to change on the right.
    engine::Text& player = MakeText(engine, c,
                                    {.name = "PLAYER Label",
                                     .text = "PLAYER",
                                     .fontSize = 38.0f,
                                     .anchor = {0.5f, 1.0f},
                                     .size = {400.0f, 110.0f},
                                     .position = {-210.0f, playerY},
                                     .color = palette::kTextDim});
    player.alignment = engine::TextAlign::Left;
    player.bold = true;
    // Created only in this branch, so when the service is absent or merely local the scene has
    // neither the row nor its controller.
    auto& entry = engine.CreateEntity("PlayerNameEntry").AddComponent<PlayerNameEntry>();
    // 540 wide at 140 spans -130 to 410: more room for a name than BLOOM's 260, ending on the same
    // right edge.
    entry.nameButton = &MakeButton(engine, c,
                                   {.name = "NameButton",
                                    .caption = "NAME",
                                    .anchor = {0.5f, 1.0f},
                                    .size = {540.0f, 110.0f},
                                    .position = {140.0f, playerY},
                                    .color = palette::kPanelEdge});
    CaptionOf(*entry.nameButton).fontSize = 40.0f;
  }

  // Anchored to the card's bottom edge, unlike the rows above, so it moves down as the extra rows
  // lengthen the card.
  settings.closeButton = &MakeButton(engine, c,
                                     {.name = "SettingsCloseButton",
                                      .caption = "CLOSE",
                                      .anchor = {0.5f, 0.0f},
                                      .size = {560.0f, 130.0f},
                                      .position = {0.0f, 90.0f},
                                      .color = palette::kCoral});
  CaptionOf(*settings.closeButton).fontSize = 50.0f;
}

// The one-time banner with the store link and a close control.
void BuildDownloadPanel(engine::Engine& engine, EntityId parent) {
  // At -805 and 220 high the card covers -915 to -695. The sign-in button ends at -405, and the
  // space between the two is what the backdrop's upper platform row shows through.
  Entity& panel = MakeCard(engine, parent, "DownloadPanel", kCentre, {940.0f, 220.0f}, {0.0f, -805.0f},
                           palette::kPanel);
  const EntityId p = panel.Id();
  engine::Text& head = MakeText(engine, p,
                                {.name = "Download Title",
                                 .text = "Try Dunmere",
                                 .fontSize = 46.0f,
                                 .anchor = {0.0f, 0.5f},
                                 .size = {560.0f, 60.0f},
                                 .position = {50.0f, 34.0f}});
  head.bold = true;
  head.alignment = engine::TextAlign::Left;
  engine::Text& sub = MakeText(engine, p,
                               {.name = "Download Text",
                                .text = "Our next game, free",
                                .fontSize = 40.0f,
                                .anchor = {0.0f, 0.5f},
                                .size = {560.0f, 50.0f},
                                .position = {50.0f, -32.0f},
                                .color = palette::kTextDim});
  sub.alignment = engine::TextAlign::Left;
  // The texts are anchored to the card's left edge and both buttons to its right, which is why the
  // offsets here are negative; a wider card would open up the space between them.
  engine::Button& get = MakeButton(engine, p,
                                   {.name = "DownloadButton",
                                    .caption = "GET IT",
                                    .anchor = {1.0f, 0.5f},
                                    .size = {220.0f, 100.0f},
                                    .position = {-215.0f, 0.0f},
                                    .color = palette::kAmber});
  CaptionOf(get).color = palette::kBackground;
  CaptionOf(get).fontSize = 40.0f;
  engine::Button& close = MakeButton(engine, p,
                                     {.name = "DownloadCloseButton",
                                      .caption = "X",
                                      .anchor = {1.0f, 0.5f},
                                      .size = {80.0f, 80.0f},
                                      .position = {-60.0f, 0.0f},
                                      .color = palette::kPanelEdge});
  CaptionOf(close).fontSize = 40.0f;
  // Closing only deactivates the card, and this handler records nothing about it. It captures a
  // Ref and tests it, so a call that comes after the card is gone does nothing.
  close.onClick.AddListener([ref = engine::Ref<Entity>(&panel)] {
    if (ref) ref->SetActive(false);
  });

  // Kept outside the card, so hiding the card does not deactivate its controller, which is given
  // the card as well as the button.
  auto& download = engine.CreateEntity("DownloadPanelController").AddComponent<DownloadButton>();
  download.panel = &panel;
  download.dunmereDownloadButton = &get;
}

// The question the back key asks before the game quits, over the menu.
void BuildQuitPanel(engine::Engine& engine, MainMenuUIController& menu) {
  engine::Canvas& canvas = MakeCanvas(engine, "Quit Canvas", 20);
  Entity& panel = engine::CreateUiElement(engine, canvas.GetEntity().Id(), "QuitPanel");
  panel.GetComponent<engine::RectTransform>()->Stretch();
  // One animator on the stretched panel covers the backdrop and the card below it, so the two show
  // and hide together, as in the settings.
  engine::Animator& animator = AddShowHideAnimator(panel);
  MakePanel(engine, panel.Id(), {.name = "Quit Backdrop", .color = Color{0.02f, 0.02f, 0.05f, 0.8f}});
  Entity& card = MakeCard(engine, panel.Id(), "Quit Card", kCentre, {860.0f, 520.0f}, {0.0f, 0.0f}, palette::kPanel);
  engine::Text& title = MakeText(engine, card.Id(),
                                 {.name = "Quit Title",
                                  .text = "QUIT DROPSHAFT?",
                                  .fontSize = 72.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {780.0f, 120.0f},
                                  .position = {0.0f, -110.0f}});
  title.bold = true;
  MakeText(engine, card.Id(),
           {.name = "Quit Text",
            .text = "Your best score is kept.",
            .fontSize = 42.0f,
            .anchor = {0.5f, 1.0f},
            .size = {780.0f, 70.0f},
            .position = {0.0f, -210.0f},
            .color = palette::kTextDim});
  // At -190 and 190 with a width of 340 the pair covers -360 to -20 and 20 to 360. STAY names no
  // colour and so takes the default fill, as PLAY does, with the same dark caption.
  engine::Button& stay = MakeButton(engine, card.Id(),
                                    {.name = "StayButton",
                                     .caption = "STAY",
                                     .anchor = {0.5f, 0.0f},
                                     .size = {340.0f, 130.0f},
                                     .position = {-190.0f, 100.0f}});
  CaptionOf(stay).color = palette::kBackground;
  engine::Button& quit = MakeButton(engine, card.Id(),
                                    {.name = "QuitButton",
                                     .caption = "QUIT",
                                     .anchor = {0.5f, 0.0f},
                                     .size = {340.0f, 130.0f},
                                     .position = {190.0f, 100.0f},
                                     .color = palette::kCoral});
  for (engine::Button* b : {&stay, &quit}) CaptionOf(*b).fontSize = 50.0f;
  // The panel has no controller of its own and adds no click handlers: the menu controller gets
  // the animator and both answers, and what a press does is up to it.
  menu.quitPanelAnimator = &animator;
  menu.quitButton = &quit;
  menu.stayButton = &stay;
}

}  // namespace

// Builds in order of dependency: the shared controllers and the backdrop, then the menu
// controller, then the widgets it is given. What the factories return is stored as plain pointers,
// so entities and components must keep their addresses while more are created, and the controllers
// must not use a widget after it is destroyed.
void BuildMenuScene(engine::Engine& engine) {
  engine.CreateEntity("Initializer").AddComponent<Initializer>();
  engine.CreateEntity("InputController").AddComponent<InputController>();
  AddAudioController(engine);
  BuildBackdrop(engine);

  engine::Canvas& canvas = MakeCanvas(engine, "Menu Canvas", 0);
  Entity& root = engine::CreateUiElement(engine, canvas.GetEntity().Id(), "MainMenu");
  root.GetComponent<engine::RectTransform>()->Stretch();
  // One group on the root covers the whole menu page, so the controller can act on all of it
  // through a single pointer. The settings and quit panels hang under other canvases and lie
  // outside it.
  auto& group = root.AddComponent<engine::CanvasGroup>();
  const EntityId r = root.Id();

  auto& menu = engine.CreateEntity("MainMenuUI").AddComponent<MainMenuUIController>();
  menu.mainMenuCanvasGroup = &group;

  MakeText(engine, r,
           {.name = "Title",
            .text = "DROPSHAFT",
            .fontSize = 140.0f,
            .anchor = kCentre,
            .size = {1000.0f, 200.0f},
            .position = {0.0f, 700.0f},
            .face = engine::FontFace::Display});
  Entity& bar = MakeElement(
      engine, r, {.name = "Title Bar", .anchor = kCentre, .size = {240.0f, 14.0f}, .position = {0.0f, 585.0f}});
  auto& barImage = bar.AddComponent<engine::UiImage>();
  barImage.shape = engine::ImageShape::RoundedRectangle;
  // Half the bar's height of 14, so its ends are full half circles.
  barImage.cornerRadius = 7.0f;
  barImage.color = palette::kTeal;
  barImage.raycastTarget = false;

  engine::Text& best = MakeText(engine, r,
                                {.name = "TopScoreText",
                                 .text = "BEST {0}",
                                 .fontSize = 72.0f,
                                 .anchor = kCentre,
                                 .size = {900.0f, 100.0f},
                                 .position = {0.0f, 490.0f},
                                 .color = palette::kAmber,
                                 .face = engine::FontFace::Display});
  menu.topScoreText = &best;
  // The block covers 190 to 450 and the introduction's box below 200 to 450, so showing both at
  // once would lay one over the other.
  BuildRunResult(engine, r);
  // The first visit says how to steer, in the input mode in force.
  engine::Text& intro = MakeText(engine, r,
                                 {.name = "IntroductionText",
                                  .fontSize = 40.0f,
                                  .anchor = kCentre,
                                  .size = {940.0f, 250.0f},
                                  .position = {0.0f, 325.0f},
                                  .color = palette::kTextDim});
  // Despite the field's name this is the introduction and not a score. The IntroductionText
  // component gets the same object, so two components share this text and a change by one is seen
  // by the other.
  menu.introductionTextScore = &intro;
  auto& introduction = intro.GetEntity().AddComponent<IntroductionText>();
  introduction.text = &intro;
  introduction.tiltSteering = "Tilt the phone left or right to steer the falling ball.";
  introduction.touchSteering = "Hold a finger left or right of the centre to steer the falling ball.";
  introduction.keySteering = "On a keyboard: the arrow keys, or A and D.";
  introduction.rest = "Every landing scores, and landings in a row build combos.";

  // PLAY and DAILY share the row, PLAY on the left.
  constexpr float kPlayRowY = 95.0f;
  // 720 / 2 - 10 = 350. Each half is centred 720 / 4 + 5 = 185 from the middle, so PLAY covers
  // -360 to -10 and DAILY 10 to 360: a gap of 20, with the outer edges flush with the full-width
  // buttons below.
  constexpr float kHalfColumn = kColumn / 2 - 10.0f;
  engine::Button& play = MakeButton(engine, r,
                                    {.name = "PlayButton",
                                     .caption = "PLAY",
                                     .anchor = kCentre,
                                     .size = {kHalfColumn, 200.0f},
                                     .position = {-(kColumn / 4 + 5.0f), kPlayRowY}});
  CaptionOf(play).fontSize = 90.0f;
  CaptionOf(play).color = palette::kBackground;
  menu.playButton = &play;
  // The last argument repeats the 490 of the best-score text so that WATCH BEST stays level with
  // it; the two have to change together.
  BuildRunChoices(engine, r, menu, kPlayRowY, kHalfColumn, 490.0f);

  engine::Button& settingsButton = MakeButton(engine, r,
                                              {.name = "SettingsButton",
                                               .caption = "SETTINGS",
                                               .anchor = kCentre,
                                               .size = {kColumn, 120.0f},
                                               .position = {0.0f, -85.0f},
                                               .color = palette::kPanelEdge});
  CaptionOf(settingsButton).fontSize = 46.0f;
  // The same two halves as the PLAY row. At -215 and 120 high the pair covers -275 to -155, which
  // leaves 10 to SETTINGS above and 10 to the sign-in button below.
  engine::Button& leaderboard = MakeButton(engine, r,
                                           {.name = "LeaderboardButton",
                                            .caption = "LEADERBOARD",
                                            .anchor = kCentre,
                                            .size = {kColumn / 2 - 10.0f, 120.0f},
                                            .position = {-(kColumn / 4 + 5.0f), -215.0f},
                                            .color = palette::kViolet});
  engine::Button& achievements = MakeButton(engine, r,
                                            {.name = "AchievementsButton",
                                             .caption = "ACHIEVEMENTS",
                                             .anchor = kCentre,
                                             .size = {kColumn / 2 - 10.0f, 120.0f},
                                             .position = {kColumn / 4 + 5.0f, -215.0f},
                                             .color = palette::kSky});
  CaptionOf(leaderboard).fontSize = 40.0f;
  CaptionOf(achievements).fontSize = 40.0f;

  GooglePlayGamesButton& signIn = CreateGooglePlayGamesButton(
      engine, r,
      GooglePlayGamesButtonDef{.anchor = kCentre,
                               .position = {0.0f, -345.0f},
                               .size = {kColumn, 120.0f},
                               .fontSize = 44.0f,
                               .background = Color::Lerp(palette::kPanelEdge, palette::kTeal, 0.25f),
                               .textColor = palette::kText});
  // This button comes from its own factory and not from MakeButton, so the click sound is added by
  // hand, as on the mode toggles.
  signIn.GetEntity().AddComponent<ButtonClickSound>();
  signIn.logInImage->color = palette::kTeal;
  signIn.loggingInImage->color = palette::kTextDim;
  signIn.failedToLogInImage->color = palette::kCoral;
  // The menu controller gets only the button inside the widget; GPGController gets the whole
  // widget, state images included.
  menu.googlePlayGamesButton = signIn.button;

  // Needs the sign-in widget, both buttons and the menu controller, so it follows all four. The
  // leaderboard and achievements buttons are handed to no other component.
  auto& gpg = engine.CreateEntity("GPGController").AddComponent<GPGController>();
  gpg.loginButton = &signIn;
  gpg.leaderboardButton = &leaderboard;
  gpg.achievementsButton = &achievements;
  gpg.mainMenuController = &menu;

  BuildDownloadPanel(engine, r);
  // Has to follow the creation of the settings button, which stays on the menu page while the
  // panel gets its own canvas.
  BuildSettingsPanel(engine, menu, settingsButton);
  BuildQuitPanel(engine, menu);
  // The fade is made after all three canvases, and the menu controller keeps its animator.
  menu.fadeAnimator = &MakeFade(engine);
}

}  // namespace dropshaft::scenes
