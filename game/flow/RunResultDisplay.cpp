#include "game/flow/RunResultDisplay.h"

#include "engine/core/Entity.h"
#include "game/flow/RunResult.h"
#include "game/sound/AudioController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {
void Show(engine::Text* text, bool shown) {
  if (text != nullptr) text->GetEntity().SetActive(shown);
}
}  // namespace

void RunResultDisplay::Start() {
  const auto result = RunResult::TakeUnshown();
  engine::Text* score = scoreText.Get();
  if (score != nullptr) {
    scoreTemplate_ = NumberTemplate(score->text);
    if (result) score->text = scoreTemplate_.Apply(result->score);
  }
  Show(score, result.has_value());
  celebrated_ = result && result->NewBest();
  Show(newBestText.Get(), celebrated_);
  if (!celebrated_) return;
  if (engine::Animator* animator = celebrationAnimator.Get()) animator->SetTrigger("Celebrate");
  if (Velmora::Singletons::Has<AudioController>()) Velmora::Singletons::Get<AudioController>()->PlaySound(newBestSound);
}

}  // namespace dropshaft
