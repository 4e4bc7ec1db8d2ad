/*
 * Builds the two buttons that stand beside PLAY and beside the best score. The caller owns the
 * layout: it passes the heights and the half width, and only the sideways offsets are worked out
 * here. The widgets hang under the given root, while their controller gets an entity of its own
 * and receives their addresses last, once both buttons exist.
 */
#include "game/scenes/MenuRunChoices.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/MainMenuUIController.h"
#include "game/flow/RunChoicesController.h"
#include "game/widgets/UiKit.h"

namespace dropshaft::scenes {

void BuildRunChoices(engine::Engine& engine, engine::EntityId root, MainMenuUIController& menu, float rowY,
                     float halfWidth, float bestY) {
  constexpr engine::Vector2 centre{0.5f, 0.5f};
  // With a half width of 350 the centre lands at 350 / 2 + 10 = 185, so the button spans 10 to 360
  // and keeps 10 clear of the middle.
  engine::Button& daily = MakeButton(engine, root,
                                     {.name = "DailyButton",
                                      .caption = "DAILY",
                                      .anchor = centre,
                                      .size = {halfWidth, 200.0f},
                                      .position = {halfWidth / 2.0f + 10.0f, rowY},
                                      .color = palette::kAmber});
  // The play button's look, with the date's best under the caption.
  auto& caption = *daily.GetEntity().GetComponentInChildren<engine::Text>();
  caption.fontSize = 80.0f;
  caption.color = palette::kBackground;
  caption.GetEntity().GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, 22.0f};
  // Added after the caption was looked up: from here on the button has two texts below it, so a
  // search for its caption would have two candidates.
  engine::Text& best = MakeText(engine, daily.GetEntity().Id(),
                                {.name = "DailyBestText",
                                 .fontSize = 40.0f,
                                 .anchor = centre,
                                 .size = {halfWidth - 20.0f, 50.0f},
                                 .position = {0.0f, -58.0f},
                                 .color = palette::kBackground});
  best.bold = true;

  engine::Button& watch = MakeButton(engine, root,
                                     {.name = "WatchBestButton",
                                      .caption = "WATCH BEST",
                                      .anchor = centre,
                                      .size = {290.0f, 80.0f},
                                      .position = {345.0f, bestY},
                                      .color = palette::kPanelEdge});
  engine::Text& watchCaption = *watch.GetEntity().GetComponentInChildren<engine::Text>();
  watchCaption.fontSize = 40.0f;
  watchCaption.color = palette::kAmber;

  auto& choices = engine.CreateEntity("RunChoices").AddComponent<RunChoicesController>();
  choices.menu = &menu;
  choices.dailyButton = &daily;
  choices.dailyBestText = &best;
  choices.watchBestButton = &watch;
}

}  // namespace dropshaft::scenes
