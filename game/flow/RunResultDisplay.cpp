/*
 * Turns the stored run result into the menu's headline, score and stats, and offers it for
 * sharing. Start takes the unshown result once, keeps it in shown_ for the later share click, and
 * then words and colours the texts. The verdict picks the headline and decides whether the
 * celebration runs. Scene references are checked before use, so a missing text or button is
 * skipped.
 */
#include "game/flow/RunResultDisplay.h"

#include <fmt/format.h>

#include "engine/application/Application.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/clients/Clients.h"
#include "engine/core/Entity.h"
#include "game/sound/AudioController.h"
#include "game/sound/Haptics.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {

template <typename... Args>
std::string Words(const std::string& format, const Args&... args) {
  // The formats are scene values, so they are checked at run time and a bad one throws. Arguments
  // a format does not use are ignored by fmt, which lets callers pass both values to wordings that
  // show one.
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
      // With a best of 40 and a score of 52 the default words give "NEW BEST! +12".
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

std::string RunResultDisplay::ShareText(const RunResult::Result& result) const {
  // The daily wording wins even when the run is also a new best, so the date is always passed on.
  if (result.daily) return Words(dailyShareWords, result.score, *result.daily);
  return Words(result.NewBest() ? newBestShareWords : shareWords, result.score, "");
}

void RunResultDisplay::OfferSharing() {
  engine::Button* button = shareButton.Get();
  if (button == nullptr) return;
  const bool offered = shown_.has_value() && GetEngine().App().CanShare();
  button->GetEntity().SetActive(offered);
  if (!offered) return;
  button->onClick.AddListener([this] { Share(); });
  if (engine::Text* t = scoreText.Get()) {
    if (auto* rect = t->GetEntity().GetComponent<engine::RectTransform>()) {
      // With a centred pivot, moving by half the room and narrowing by the whole keeps the left
      // edge in place: a room of 270 shifts x by 135 and frees 270 on the right. The change is
      // relative, so a second call would shrink the line again.
      rect->anchoredPosition.x -= shareRoom / 2;
      rect->sizeDelta.x -= shareRoom;
    }
    if (shown_->daily) t->fontSize = narrowScoreFontSize;
  }
}

void RunResultDisplay::Share() {
  if (!shown_) return;
  // The boards page of the server the game plays against, if any.
  const std::string link = Clients::HasGameServices() ? Clients::GameServices().BoardsPageUrl() : std::string();
  if (!GetEngine().App().Share(ShareText(*shown_), link)) engine::Log::Warning("The run could not be shared.");
}

void RunResultDisplay::Start() {
  const auto result = RunResult::TakeUnshown();
  if (engine::Entity* b = block.Get()) b->SetActive(result.has_value());
  // Set before OfferSharing, which reads shown_ to decide whether the button appears.
  shown_ = result;
  OfferSharing();
  if (!result) return;
  const RunResult::Verdict verdict = result->GetVerdict();
  newBest_ = verdict == RunResult::Verdict::NewBest;
  celebrated_ = newBest_ || verdict == RunResult::Verdict::FirstScore;

  const std::string headline = Headline(*result);
  SetText(headlineText, headline);
  if (engine::Text* t = headlineText.Get()) {
    // An empty headline, as for a first run that scored nothing, hides its entity.
    t->GetEntity().SetActive(!headline.empty());
    t->color = celebrated_ ? celebrationColor : plainColor;
  }
  SetText(scoreText, result->daily ? Words(dailyScoreWords, result->score, *result->daily) : Words(scoreWords, result->score, ""));
  SetText(statsText, Words(statsWords, result->rows, result->combo));

  if (!celebrated_) return;
  if (engine::Animator* animator = celebrationAnimator.Get()) animator->SetTrigger("Celebrate");
  // A first score gets the animation above but neither the sound nor the haptics.
  if (newBest_ && Velmora::Singletons::Has<AudioController>())
    Velmora::Singletons::Get<AudioController>()->PlaySound(newBestSound);
  if (newBest_) Haptics::NewBest(GetEngine());
}

}  // namespace dropshaft
