/*
 * Sets up two more buttons that start a run through the menu's own OnPlay. Choose tells the
 * RunDirector which run comes next before it calls OnPlay, so the choice is in place when the game
 * scene loads. Update polls the daily rank and redraws the caption when it differs from the one
 * last shown.
 */
#include "game/flow/RunChoicesController.h"

#include "engine/core/Entity.h"
#include "game/clients/Clients.h"
#include "game/flow/NumberTemplate.h"
#include "game/replay/RunDirector.h"

namespace dropshaft {

void RunChoicesController::Start() {
  RunDirector* director = RunDirector::Current();
  if (engine::Button* daily = dailyButton.Get()) {
    daily->GetEntity().SetActive(director != nullptr);
    daily->onClick.AddListener([this] { Choose(true); });
  }
  ShowDailyBest();
  if (engine::Button* watch = watchBestButton.Get()) {
    watch->GetEntity().SetActive(director != nullptr && director->BestReplayScore().has_value());
    watch->onClick.AddListener([this] { Choose(false); });
  }
}

void RunChoicesController::Update() {
  RunDirector* director = RunDirector::Current();
  if (director == nullptr || !Clients::HasGameServices()) return;
  // This key must match the one in ShowDailyBest, or the ranks could differ for good and the
  // caption be rebuilt every frame.
  if (Clients::GameServices().BoardRank("daily-" + director->DailyDate()) != rankShown_) ShowDailyBest();
}

void RunChoicesController::ShowDailyBest() {
  engine::Text* text = dailyBestText.Get();
  RunDirector* director = RunDirector::Current();
  if (text == nullptr) return;
  const auto best = director != nullptr ? director->DailyBest() : std::nullopt;
  text->text = best ? NumberTemplate(dailyBestTemplate).Apply(*best) : dailyNewText;
  // Kept even when there is no best to put it beside, so that Update's comparison settles.
  rankShown_ = director != nullptr && Clients::HasGameServices()
                   ? Clients::GameServices().BoardRank("daily-" + director->DailyDate())
                   : std::nullopt;
  // With the default templates, a best of 85 and rank 3 read "BEST 85  #3".
  if (best && rankShown_) text->text += "  " + NumberTemplate(dailyRankTemplate).Apply(*rankShown_);
}

void RunChoicesController::Choose(bool daily) {
  MainMenuUIController* controller = menu.Get();
  RunDirector* director = RunDirector::Current();
  // One way into a run per menu visit, as with PLAY (whose button the menu
  // stops when the run starts).
  if (chosen_ || controller == nullptr || director == nullptr || controller->Exiting()) return;
  chosen_ = true;
  if (daily) {
    director->PlayDailyNext();
  } else {
    director->WatchBestNext();
  }
  controller->OnPlay();
}

}  // namespace dropshaft
