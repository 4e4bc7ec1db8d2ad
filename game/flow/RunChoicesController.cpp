#include "game/flow/RunChoicesController.h"

#include "engine/core/Entity.h"
#include "game/flow/NumberTemplate.h"
#include "game/replay/RunDirector.h"

namespace dropshaft {

void RunChoicesController::Start() {
  RunDirector* director = RunDirector::Current();
  if (engine::Button* daily = dailyButton.Get()) {
    daily->GetEntity().SetActive(director != nullptr);
    daily->onClick.AddListener([this] { Choose(true); });
  }
  if (engine::Text* text = dailyBestText.Get()) {
    const auto best = director != nullptr ? director->DailyBest() : std::nullopt;
    text->text = best ? NumberTemplate(dailyBestTemplate).Apply(*best) : dailyNewText;
  }
  if (engine::Button* watch = watchBestButton.Get()) {
    watch->GetEntity().SetActive(director != nullptr && director->BestReplayScore().has_value());
    watch->onClick.AddListener([this] { Choose(false); });
  }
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
