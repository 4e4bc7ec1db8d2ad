#pragma once

#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/RunResult.h"

namespace dropshaft {

// The menu's word on the run just played, when the menu comes back after a
// run: a headline that says how the score stands against the best the run
// began with, the score, and a line with the rows reached and the longest
// combo. The headline is NEW BEST! only when an earlier best existed and
// was beaten; a first score ever says so, an equal or lower score says how
// far from the best it stayed. A daily run is told against that date's own
// best, with its date. A new best or a first score fires "Celebrate" on
// `celebrationAnimator`; a new best also plays `newBestSound`. On a visit
// that does not follow a run the whole block is hidden. Acts once, before
// its first frame.
//
// Where the platform has a share sheet (Application::CanShare), a share
// button beside the score offers the run to it: a short text with the
// score (and a daily run's date) and, when the game plays against a server,
// the link to its boards page. The score line then leaves `shareRoom`
// reference pixels on its right for the button, and a daily run's longer
// line is drawn at `narrowScoreFontSize`. Where there is no share sheet
// (a desktop) the button stays hidden.
//
// The words are composite formats: in the verdicts {0} is the best the run
// began with and {1} how far above or below it the run ended; in the score line {0}
// is the score and {1} the daily date; in the stats line {0} the rows and
// {1} the longest combo. A format that fmt rejects is logged and shown as
// it stands.
class RunResultDisplay : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Entity> block;  // hidden when no run is told of
  engine::Ref<engine::Text> headlineText;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> statsText;
  engine::Ref<engine::Animator> celebrationAnimator;
  engine::Ref<engine::Button> shareButton;
  float shareRoom = 270.0f;
  float narrowScoreFontSize = 36.0f;
  int newBestSound = 8;
  engine::Color celebrationColor{1.0f, 0.71f, 0.15f, 1.0f};
  engine::Color plainColor{0.63f, 0.63f, 0.72f, 1.0f};

  std::string newBestWords = "NEW BEST! +{1}";
  std::string firstScoreWords = "FIRST SCORE!";
  std::string equalsBestWords = "EQUALS YOUR BEST OF {0}";
  std::string belowBestWords = "{1} SHORT OF YOUR BEST OF {0}";
  std::string dailyEqualsBestWords = "EQUALS THE DAY'S BEST OF {0}";
  std::string dailyBelowBestWords = "{1} SHORT OF THE DAY'S BEST OF {0}";
  std::string scoreWords = "SCORE {0}";
  std::string dailyScoreWords = "DAILY {1}  \u00B7  SCORE {0}";
  std::string statsWords = "ROWS {0}  \u00B7  LONGEST COMBO {1}";
  // What is shared: {0} the score, {1} a daily run's date.
  std::string shareWords = "I scored {0} in Dropshaft.";
  std::string newBestShareWords = "A new best in Dropshaft: {0}!";
  std::string dailyShareWords = "I scored {0} in Dropshaft's daily shaft of {1}.";

  void Start() override;

  // Whether this visit celebrated (a new best or a first score).
  bool Celebrated() const { return celebrated_; }
  // Whether this visit told of a new best (tests, the autopilot).
  bool NewBest() const { return newBest_; }

  // The headline for a result, as this display words it.
  std::string Headline(const RunResult::Result& result) const;
  // The text shared for a result.
  std::string ShareText(const RunResult::Result& result) const;

 private:
  void OfferSharing();
  void Share();

  std::optional<RunResult::Result> shown_;
  bool celebrated_ = false;
  bool newBest_ = false;
};

}  // namespace dropshaft
