#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/MainMenuUIController.h"

namespace dropshaft {

// The menu's other ways into a run, beside PLAY: DAILY plays the daily
// shaft (its caption shows that date's best), WATCH BEST plays the best
// run's replay back (shown only when there is one to watch). Both ask the
// RunDirector for the next run and start it the way PLAY does; with no
// director installed neither is shown.
class RunChoicesController : public engine::Component {
 public:
  // Scene fields.
  engine::Ref<MainMenuUIController> menu;
  engine::Ref<engine::Button> dailyButton;
  engine::Ref<engine::Text> dailyBestText;  // under DAILY's caption
  engine::Ref<engine::Button> watchBestButton;
  std::string dailyBestTemplate = "BEST {0}";
  std::string dailyNewText = "TODAY'S SHAFT";
  // After a daily run the server has verified: the player's rank on that
  // date's board, beside the best.
  std::string dailyRankTemplate = "#{0}";

  void Start() override;
  // The rank arrives from the server a little after the run.
  void Update() override;

 private:
  void Choose(bool daily);
  void ShowDailyBest();
  bool chosen_ = false;
  std::optional<int> rankShown_;
};

}  // namespace dropshaft
