/*
 * Keeps each account's progress against a fixed catalogue of achievements. GameCatalogue builds
 * the list from the game's own ids, names and steps; progress lives in the store and is reached
 * through the caller's Transaction. Unlock and Increment go the same way: find the entry, check
 * the request, read the present state with Current, save if it is not yet unlocked, and answer
 * with the resulting view.
 */
#include "server/core/Achievements.h"

#include <algorithm>
#include <map>

#include "game/clients/GPGSIds.h"

namespace server {

std::vector<AchievementEntry> Achievements::GameCatalogue() {
  using dropshaft::GPGSIds;
  // How each is earned, as the game awards it.
  const std::map<std::string, std::string> howToEarn = {
      {GPGSIds::achievement_donator, "Watch rewarded videos to continue your runs."},
      {GPGSIds::achievement_champion, "Score 500 points in one run."},
      {GPGSIds::achievement_easy_peasy, "Score 150 points in one run."},
      {GPGSIds::achievement_holy_shi, "A secret."},
      {GPGSIds::achievement_ad_watcher, "Watch rewarded videos to continue your runs."},
      {GPGSIds::achievement_try_hard, "Score 100 points without watching a video."},
      {GPGSIds::achievement_almost_pro, "Score 300 points in one run."},
      {GPGSIds::achievement_find_easter_egg, "Find the easter egg: tap the ball."},
      {GPGSIds::achievement_pledger, "Watch rewarded videos to continue your runs."},
      {GPGSIds::achievement_first_steps, "Score 50 points in one run."},
      {GPGSIds::achievement_try_harder, "Score 200 points without watching a video."},
  };
  std::vector<AchievementEntry> list;
  // The map adds only the sentences, so an achievement without one is still listed, with an empty
  // description.
  for (const auto& a : GPGSIds::Catalog().achievements) {
    const auto how = howToEarn.find(a.id);
    list.push_back({a.id, a.name, how == howToEarn.end() ? std::string() : how->second, a.totalSteps});
  }
  return list;
}

bool Achievements::ValidRequestId(std::string_view id) {
  // Emptiness needs its own test, since all_of is true for an empty range.
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The pointer leads into catalogue_, so it is good only while this object lives and the list is
// unchanged.
const AchievementEntry* Achievements::Find(std::string_view id) const {
  for (const auto& e : catalogue_)
    if (e.id == id) return &e;
  return nullptr;
}

// An account with no stored row reads as progress 0 and locked.
AchievementView Achievements::Current(Transaction& tx, std::string_view accountId, const AchievementEntry& entry) const {
  AchievementView view{entry, 0, false};
  if (auto p = tx.Achievement(accountId, entry.id)) {
    view.progress = p->progress;
    view.unlocked = p->unlocked;
  }
  return view;
}

// Reads the account's rows once and joins them in memory, instead of asking the store for each
// entry. The result follows the catalogue's order and includes untouched achievements; a stored
// row whose id is not in the catalogue is left out.
std::vector<AchievementView> Achievements::List(Transaction& tx, std::string_view accountId) const {
  std::map<std::string, AchievementProgress> progress;
  for (auto& p : tx.Achievements(accountId)) progress.emplace(p.achievementId, p);
  std::vector<AchievementView> list;
  for (const auto& e : catalogue_) {
    AchievementView view{e, 0, false};
    if (auto it = progress.find(e.id); it != progress.end()) {
      view.progress = it->second.progress;
      view.unlocked = it->second.unlocked;
    }
    list.push_back(std::move(view));
  }
  return list;
}

Result<AchievementView> Achievements::Unlock(Transaction& tx, std::string_view accountId, std::string_view id,
                                             const std::optional<std::string>& requestId) const {
  const AchievementEntry* entry = Find(id);
  if (!entry) return MakeError(ErrorCode::NotFound, "There is no such achievement.");
  if (requestId && !ValidRequestId(*requestId))
    return MakeError(ErrorCode::BadRequest, "requestId must be 1 to 64 letters, digits, '_' or '-'.");
  AchievementView view = Current(tx, accountId, *entry);
  // Unlocking twice is unlocking once, so the request id needs no record here.
  if (view.unlocked) return view;
  view.unlocked = true;
  // Progress jumps to the full step count, so a stepped achievement unlocked directly reads as
  // complete.
  view.progress = entry->steps;
  tx.SaveAchievement(accountId, {entry->id, view.progress, true});
  return view;
}

Result<AchievementView> Achievements::Increment(Transaction& tx, std::string_view accountId, std::string_view id,
                                                int steps, const std::optional<std::string>& requestId) const {
  const AchievementEntry* entry = Find(id);
  if (!entry) return MakeError(ErrorCode::NotFound, "There is no such achievement.");
  if (entry->steps == 0) return MakeError(ErrorCode::NotIncremental, "This achievement has no steps: unlock it.");
  // Unlike in Unlock, the id is required: repeating an increment would add its steps again.
  if (!requestId || !ValidRequestId(*requestId))
    return MakeError(ErrorCode::BadRequest, "requestId must be 1 to 64 letters, digits, '_' or '-'.");
  // The last check before RememberRequest: a refused request has not used up its id and can be
  // corrected and sent again with it.
  if (steps < 1 || steps > 10000) return MakeError(ErrorCode::BadRequest, "steps must be 1 to 10000.");
  AchievementView view = Current(tx, accountId, *entry);
  // The id and the progress must be written in the same transaction, or a failure between them
  // could lose steps or count them twice. A retry is answered with the present progress, which
  // later increments may have raised.
  if (!tx.RememberRequest(accountId, *requestId)) return view;  // a retry: counted the first time
  if (view.unlocked) return view;
  // Progress stops at the entry's steps: with 10 steps, 8 done and 5 added, 13 becomes 10 and the
  // achievement unlocks.
  view.progress = std::min(entry->steps, view.progress + steps);
  view.unlocked = view.progress >= entry->steps;
  tx.SaveAchievement(accountId, {entry->id, view.progress, view.unlocked});
  return view;
}

}  // namespace server
