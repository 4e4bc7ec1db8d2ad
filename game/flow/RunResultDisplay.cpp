#include "game/flow/RunResultDisplay.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/Entity.h"
#include "game/sound/AudioController.h"
#include "game/sound/Haptics.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {

template <typename... Args>
std::string Words(const std::string& format, const Args&... args) {
  try {
    return fmt::format(fmt::runtime(format), args...);
  } catch (const fmt::format_error& e) {
    engine::Log::Error(fmt::format("The run result's text \"{}\" is not a valid format: {}", format, e.what()));
    return format;
  }
}

void SetText(engine::Ref<engine::Text>& text, const std::string& words) {
  if (engine::Text* t = text.Get()) t->text = words;
}

}  // namespace

std::string RunResultDisplay::Headline(const RunResult::Result& result) const {
  const int best = result.bestBefore.value_or(0);
  const bool daily = result.daily.has_value();
  switch (result.GetVerdict()) {
    case RunResult::Verdict::NewBest:
      return Words(newBestWords, best, result.score - best);
    case RunResult::Verdict::FirstScore:
      return firstScoreWords;
    case RunResult::Verdict::EqualsBest:
      return Words(daily ? dailyEqualsBestWords : equalsBestWords, best, 0);
    case RunResult::Verdict::BelowBest:
      return Words(daily ? dailyBelowBestWords : belowBestWords, best, result.ShortOfBest());
    case RunResult::Verdict::Nothing:
      break;
  }
  return "";
}

void RunResultDisplay::Start() {
  const auto result = RunResult::TakeUnshown();
  if (engine::Entity* b = block.Get()) b->SetActive(result.has_value());
  if (!result) return;
  const RunResult::Verdict verdict = result->GetVerdict();
  newBest_ = verdict == RunResult::Verdict::NewBest;
  celebrated_ = newBest_ || verdict == RunResult::Verdict::FirstScore;

  const std::string headline = Headline(*result);
  SetText(headlineText, headline);
  if (engine::Text* t = headlineText.Get()) {
    t->GetEntity().SetActive(!headline.empty());
    t->color = celebrated_ ? celebrationColor : plainColor;
  }
  SetText(scoreText, result->daily ? Words(dailyScoreWords, result->score, *result->daily) : Words(scoreWords, result->score, ""));
  SetText(statsText, Words(statsWords, result->rows, result->combo));

  if (!celebrated_) return;
  if (engine::Animator* animator = celebrationAnimator.Get()) animator->SetTrigger("Celebrate");
  if (newBest_ && Velmora::Singletons::Has<AudioController>())
    Velmora::Singletons::Get<AudioController>()->PlaySound(newBestSound);
  if (newBest_) Haptics::NewBest(GetEngine());
}

}  // namespace dropshaft
