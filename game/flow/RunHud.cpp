/*
 * Sets the HUD once, at the start, for the kind of run: a dated run gets its date caption, and a
 * watched run also names its player and hides the badge and the pause button.
 */
#include "game/flow/RunHud.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/Entity.h"
#include "engine/ui/CanvasGroup.h"
#include "game/replay/RunDirector.h"

namespace dropshaft {
namespace {
std::string Fill(const std::string& format, const std::string& value) {
  // Scene texts are data, so one that fmt rejects is logged and shown as it stands instead of
  // throwing out of Start.
  try {
    return fmt::format(fmt::runtime(format), value);
  } catch (const fmt::format_error& e) {
    engine::Log::Error(fmt::format("The HUD's text \"{}\" is not a valid format: {}", format, e.what()));
    return format;
  }
}
void Show(engine::Ref<engine::Text>& text, bool shown) {
  if (engine::Text* t = text.Get()) t->GetEntity().SetActive(shown);
}
}  // namespace

void RunHud::Start() {
  const RunKind kind = RunDirector::CurrentKind();
  const RunDirector* director = RunDirector::Current();
  const bool watching = kind == RunKind::Watch;

  const auto date = director != nullptr ? director->CurrentRunDate() : std::nullopt;
  Show(dailyCaption, date.has_value());
  if (engine::Text* t = dailyCaption.Get(); t != nullptr && date) t->text = Fill(dailyWords, *date);

  Show(watchedCaption, watching);
  // Any other run keeps the badge and the pause button as the scene has them.
  if (!watching) return;
  const std::string player = director != nullptr ? director->WatchedPlayer() : "";
  if (engine::Text* t = watchedCaption.Get()) t->text = player.empty() ? unknownPlayer : Fill(watchedWords, player);
  if (engine::Entity* b = badge.Get()) b->SetActive(false);
  if (engine::Button* button = pauseButton.Get()) {
    engine::Entity& e = button->GetEntity();
    auto* group = e.GetComponent<engine::CanvasGroup>();
    if (group == nullptr) group = &e.AddComponent<engine::CanvasGroup>();
    // Made transparent, not inactive: the pause and back keys act only while this button is
    // active, so deactivating it would stop them too.
    group->alpha = 0.0f;
  }
}

}  // namespace dropshaft
