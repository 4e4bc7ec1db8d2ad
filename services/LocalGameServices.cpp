/*
 * Plays the part of a game service on this machine alone, with progress kept in a records file.
 * Requests check the sign-in and the catalog, change the state in memory at once and mark the
 * records changed, while their answers wait in `answers_` until Update runs them. The records are
 * loaded in the constructor through DecodeRecords and written from what EncodeRecords returns.
 * `signInAttempt_` ties queued sign-in work to the attempt that started it, so SignOut can void
 * it. The screens are plain state, which the row methods turn into lists.
 */
#include "services/LocalGameServices.h"

#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/base/Log.h"
#include "engine/prefs/Utf8Text.h"
#include "services/AchievementRequest.h"
#include "services/PlayerAvatar.h"

namespace services {
namespace {

using Json = nlohmann::json;

// Tries the account database, then USER, then a fixed word, so the name is never empty.
std::string SystemUserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr && pw->pw_name[0] != '\0')
    return pw->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
  return "Player";
}

// Year first and zero-padded, as in 2025-03-09, so comparing two dates as text orders them in
// time; LeaderboardRows relies on that. The ten characters and their terminator fit the buffer.
std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Unsigned values go first because the library also counts them as integers, and one above the
// signed range would wrap when read as signed: 9223372036854775808 is refused here. `hi` must not
// be negative, as it is cast to unsigned. A number with a fraction part, even 3.0, is refused.
// `out` may be written even when the answer is false.
bool IsInt(const Json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return false;
    out = static_cast<std::int64_t>(u);
    return out >= lo;
  }
  if (!v.is_number_integer()) return false;
  out = v.get<std::int64_t>();
  return out >= lo && out <= hi;
}

engine::JsonFileStoreDef RecordsFile(const std::filesystem::path& folder) {
  return {.folder = folder,
          .fileName = std::string(LocalGameServices::FileName),
          .title = "Game services: the records file",
          .fallback = "achievements and scores start empty"};
}

}  // namespace

// `records_` is built from `options_`, so `options_` must be declared before it in the class. The
// stored lambda holds `this`, so the object must stay where it was built.
LocalGameServices::LocalGameServices(LocalGameServicesOptions options)
    : options_(std::move(options)),
      records_(RecordsFile(options_.dataFolder), [this] { return EncodeRecords(); }) {
  // The name goes into the records as a JSON string, which has to be valid UTF-8. It is also the
  // key of the player's leaderboard entries, so another name starts new ones.
  playerName_ = engine::Utf8Text::Repaired(options_.playerName.empty() ? SystemUserName() : options_.playerName);
  records_.Load([this](const Json& document) { return DecodeRecords(document); });
}

LocalGameServices::~LocalGameServices() = default;

// ---- set-up ---------------------------------------------------------------

GameServicesConfig LocalGameServices::ConfigureDefault() { return GameServicesConfig{}; }

void LocalGameServices::Initialize(const GameServicesConfig&) {
  initialized_ = true;
  Debug("Game services: initialised.");
}

void LocalGameServices::SetDebugLogging(bool enabled) { debugLogging_ = enabled; }

void LocalGameServices::Activate() {
  if (!initialized_) {
    engine::Log::Warning("Game services: activated before being initialised; using the default configuration.");
    initialized_ = true;
  }
  // Only Authenticate looks at this flag; the other requests ask for a signed-in player, which
  // cannot come about without it.
  activated_ = true;
  Debug("Game services: activated.");
}

// ---- the player -----------------------------------------------------------

std::string LocalGameServices::UserName() const { return signedIn_ ? playerName_ : std::string(); }

const engine::Image* LocalGameServices::AvatarImage() const {
  // Points into `avatar_`, so a reset there ends the picture's life.
  return signedIn_ && avatar_ ? &*avatar_ : nullptr;
}

void LocalGameServices::Authenticate(Completion done) {
  if (!activated_) {
    engine::Log::Warning("Game services: sign-in was requested before the client was activated; it fails.");
    Answer(std::move(done), false);
    return;
  }
  if (signedIn_) {
    Answer(std::move(done), true);
    return;
  }
  const bool first = signInWaiters_.empty();
  // Stored even when the callback is empty, since a non-empty list is what marks a sign-in as
  // under way.
  signInWaiters_.push_back(std::move(done));
  if (!first) return;  // one sign-in at a time; this caller hears its answer too
  Debug("Game services: signing in.");
  const std::uint64_t attempt = ++signInAttempt_;
  // The attempt number travels with the callback, as a queued item is not taken back when the
  // player signs out.
  answers_.Post(options_.signInFrames, [this, attempt] { CompleteSignIn(attempt); });
}

void LocalGameServices::CompleteSignIn(std::uint64_t attempt) {
  // Say attempt 1 is pending: SignOut raises the number to 2 and a new Authenticate to 3. The
  // callback of 1 then stops here and leaves the waiters of 3 alone.
  if (attempt != signInAttempt_) return;  // cancelled by SignOut, whose answer went out already
  const bool success = !options_.signInFails;
  if (success) {
    signedIn_ = true;
    avatar_.reset();
    Debug("Game services: signed in.");
    // Queued separately, so the player is signed in for a while without a picture. The attempt is
    // checked again on arrival, as the player may have left or signed in anew.
    answers_.Post(options_.avatarFrames, [this, attempt] {
      // This service knows its player by name alone (its boards are keyed by
      // it), so the name is the id the picture grows from.
      if (attempt == signInAttempt_ && signedIn_) avatar_ = PlayerAvatar::Generate(playerName_);
    });
  } else {
    engine::Log::Info("Game services: sign-in failed (the local service is set to fail sign-ins).");
  }
  // Emptied before any callback runs: one that calls Authenticate after a failure must find an
  // empty list to start a new attempt, and must not grow the list being walked.
  auto waiters = std::move(signInWaiters_);
  signInWaiters_.clear();
  for (auto& done : waiters)
    if (done) done(success);
}

void LocalGameServices::SignOut() {
  // Raised even with nothing pending, which also voids an avatar still on its way.
  ++signInAttempt_;
  if (!signInWaiters_.empty()) {
    auto waiters = std::move(signInWaiters_);
    signInWaiters_.clear();
    // Goes through the queue, so the waiters hear false in a later Update and not inside SignOut.
    for (auto& done : waiters) Answer(std::move(done), false);
  }
  if (signedIn_) Debug("Game services: signed out.");
  signedIn_ = false;
  avatar_.reset();
  screen_ = Screen::None;
}

// ---- scores and achievements ---------------------------------------------

void LocalGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
  if (!signedIn_) {
    Debug("Game services: a score was not reported, as no player is signed in.");
    Answer(std::move(done), false);
    return;
  }
  if (options_.catalog.FindLeaderboard(leaderboardId) == nullptr) {
    engine::Log::Warning("Game services: a score was sent to an unknown leaderboard and refused.");
    Answer(std::move(done), false);
    return;
  }
  // The catalog check comes first because this lookup creates a missing board; unknown ids would
  // otherwise end up in the records.
  auto& entries = leaderboards_[leaderboardId];
  auto it = std::find_if(entries.begin(), entries.end(), [&](const ScoreEntry& e) { return e.player == playerName_; });
  if (it == entries.end()) {
    entries.push_back({playerName_, score, Today()});
    Changed();
  } else if (score > it->score) {
    // An equal score does not get here, so the entry keeps its earlier date, which places it ahead
    // in a tie.
    it->score = score;
    it->date = Today();
    Changed();
  }
  Debug("Game services: score reported.");
  Answer(std::move(done), true);
}

void LocalGameServices::UnlockAchievement(const std::string& achievementId, Completion done) {
  if (!signedIn_) {
    Debug("Game services: an achievement was not unlocked, as no player is signed in.");
    Answer(std::move(done), false);
    return;
  }
  const AchievementDefinition* def = AchievementToUnlock(options_.catalog, achievementId);
  if (def == nullptr) {
    Answer(std::move(done), false);
    return;
  }
  // Creates the entry on first use; an id without one counts as locked.
  AchievementState& state = achievements_[achievementId];
  if (!state.unlocked) {
    state.unlocked = true;
    // Fills the steps so that the achievement list shows a full count, even if no increment was
    // ever made.
    if (def->Incremental()) state.steps = def->totalSteps;
    Changed();
    Debug("Game services: achievement unlocked.");
    // Queued before the answer with the same delay, so the listener hears of the unlock before the
    // caller's completion runs.
    TellUnlocked(*def);
  }
  Answer(std::move(done), true);
}

void LocalGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
  if (!signedIn_) {
    Debug("Game services: an achievement was not incremented, as no player is signed in.");
    Answer(std::move(done), false);
    return;
  }
  const AchievementDefinition* def = AchievementToIncrement(options_.catalog, achievementId, steps);
  if (def == nullptr) {
    Answer(std::move(done), false);
    return;
  }
  AchievementState& state = achievements_[achievementId];
  // Once unlocked, further steps are not counted, but the request still succeeds.
  if (!state.unlocked) {
    state.steps = StepsAfterIncrement(*def, state.steps, steps);
    if (state.steps >= def->totalSteps) {
      state.unlocked = true;
      Debug("Game services: achievement unlocked.");
      TellUnlocked(*def);
    }
    // Partial progress is saved too, not just the unlock.
    Changed();
  }
  Answer(std::move(done), true);
}

// ---- screens --------------------------------------------------------------

void LocalGameServices::ShowLeaderboard(const std::string& leaderboardId) {
  if (!signedIn_) {
    engine::Log::Info("Game services: the leaderboard needs a signed-in player; nothing is shown.");
    return;
  }
  if (options_.catalog.FindLeaderboard(leaderboardId) == nullptr) {
    engine::Log::Warning("Game services: an unknown leaderboard was asked for; nothing is shown.");
    return;
  }
  // Opening a screen only records which one; OpenLeaderboard and LeaderboardRows answer from it.
  screen_ = Screen::Leaderboard;
  screenLeaderboard_ = leaderboardId;
}

void LocalGameServices::ShowAchievements() {
  if (!signedIn_) {
    engine::Log::Info("Game services: the achievements need a signed-in player; nothing is shown.");
    return;
  }
  // The leaderboard id may stay behind from an earlier screen; its readers check `screen_` first.
  screen_ = Screen::Achievements;
}

void LocalGameServices::CloseScreen() {
  screen_ = Screen::None;
  screenLeaderboard_.clear();
}

const LeaderboardDefinition* LocalGameServices::OpenLeaderboard() const {
  // The id is looked up afresh, so nullptr means that no leaderboard screen is open.
  return screen_ == Screen::Leaderboard ? options_.catalog.FindLeaderboard(screenLeaderboard_) : nullptr;
}

std::vector<LocalGameServices::LeaderboardRow> LocalGameServices::LeaderboardRows(std::size_t maxRows) const {
  std::vector<LeaderboardRow> rows;
  if (screen_ != Screen::Leaderboard) return rows;
  const auto found = leaderboards_.find(screenLeaderboard_);
  if (found == leaderboards_.end()) return rows;
  // Sorted as a copy, so the stored order, which is also the one written to the file, stays as it
  // is.
  std::vector<ScoreEntry> entries = found->second;
  // Best first; on equal scores whoever set it first ranks first.
  std::stable_sort(entries.begin(), entries.end(), [](const ScoreEntry& a, const ScoreEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.date != b.date) return a.date < b.date;
    // Settles what score and date leave open, so the order does not hang on how the entries were
    // stored.
    return a.player < b.player;
  });
  for (std::size_t i = 0; i < entries.size() && rows.size() < maxRows; ++i) {
    const auto& e = entries[i];
    // Equal scores share a rank and the next one skips: 90, 80, 80, 70 rank 1, 2, 2, 4. `rows` is
    // not empty when i > 0, since each earlier round added a row.
    const int rank = (i > 0 && entries[i - 1].score == e.score) ? rows.back().rank : static_cast<int>(i) + 1;
    rows.push_back({rank, e.player, e.score, e.date, e.player == playerName_});
  }
  return rows;
}

// Walks the catalog, not the records: the rows keep its order, achievements never touched appear
// as locked, and recorded ids it does not hold are left out.
std::vector<LocalGameServices::AchievementRow> LocalGameServices::AchievementRows() const {
  std::vector<AchievementRow> rows;
  for (const auto& def : options_.catalog.achievements) {
    AchievementRow row{def.id, def.name, false, def.Incremental(), 0, def.Incremental() ? def.totalSteps : 0};
    if (const auto it = achievements_.find(def.id); it != achievements_.end()) {
      row.unlocked = it->second.unlocked;
      if (row.incremental) {
        // With 50 steps held and a total of 40, the row shows 40 of 40.
        row.currentSteps = std::min(it->second.steps, def.totalSteps);
        // A total lowered since the steps were earned still unlocks.
        if (it->second.steps >= def.totalSteps) row.unlocked = true;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- frame ----------------------------------------------------------------

void LocalGameServices::Update(float) {
  // The waiting callbacks run from here. Delays count calls of Update, so the frame time is not
  // used.
  answers_.RunDue();
}

void LocalGameServices::TellUnlocked(const AchievementDefinition& def) {
  if (!unlockListener_) return;
  // Id and name are copied, as the callback outlives this call. The listener is looked up again on
  // delivery, because it may have been removed or replaced by then.
  answers_.Post(options_.answerFrames, [this, id = def.id, name = def.name] {
    if (unlockListener_) unlockListener_(id, name);
  });
}

// Requests end here whether they succeed or fail, which keeps callers from being called back
// inside their own request. An empty callback takes no place in the queue.
void LocalGameServices::Answer(Completion done, bool success) {
  if (!done) return;
  answers_.Post(options_.answerFrames, [done = std::move(done), success] { done(success); });
}

void LocalGameServices::Debug(std::string_view line) const {
  if (debugLogging_) engine::Log::Info(line);
}

std::string LocalGameServices::Today() const { return options_.today ? options_.today() : LocalDate(); }

// ---- records file ---------------------------------------------------------

void LocalGameServices::Changed() { records_.MarkChanged(); }

// Reads into local maps and takes them over only at the end, so a damaged file leaves the members
// as they were. A missing section counts as empty, while one malformed entry rejects the whole
// document.
engine::JsonFileStore::Decoding LocalGameServices::DecodeRecords(const Json& doc) {
  using Decoding = engine::JsonFileStore::Decoding;
  if (!doc.is_object()) return Decoding::Damaged("not a JSON object");
  Achievements achievements;
  Leaderboards leaderboards;
  if (const auto found = doc.find("achievements"); found != doc.end()) {
    if (!found->is_object()) return Decoding::Damaged("\"achievements\" is not an object");
    for (const auto& [id, entry] : found->items()) {
      std::int64_t steps = 0;
      // `contains` must come before the lookups: on a const object, operator[] needs the key to
      // exist.
      if (!entry.is_object() || !entry.contains("steps") || !entry.contains("unlocked") ||
          !IsInt(entry["steps"], 0, std::numeric_limits<int>::max(), steps) || !entry["unlocked"].is_boolean())
        return Decoding::Damaged("an achievement entry is malformed");
      // The cast keeps the value, since IsInt has held it between 0 and the largest int.
      achievements[id] = {static_cast<int>(steps), entry["unlocked"].get<bool>()};
    }
  }
  if (const auto found = doc.find("leaderboards"); found != doc.end()) {
    if (!found->is_object()) return Decoding::Damaged("\"leaderboards\" is not an object");
    for (const auto& [id, entries] : found->items()) {
      if (!entries.is_array()) return Decoding::Damaged("a leaderboard is not a list");
      auto& out = leaderboards[id];
      for (const Json& e : entries) {
        std::int64_t score = 0;
        if (!e.is_object() || !e.contains("player") || !e.contains("score") || !e.contains("date") ||
            !e["player"].is_string() || !e["date"].is_string() ||
            !IsInt(e["score"], std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                   score))
          return Decoding::Damaged("a leaderboard entry is malformed");
        out.push_back({e["player"].get<std::string>(), score, e["date"].get<std::string>()});
      }
    }
  }
  achievements_ = std::move(achievements);
  leaderboards_ = std::move(leaderboards);
  return Decoding::Whole();
}

// The counterpart of DecodeRecords: keys and types must match in both, or a saved file is taken
// for damaged at the next start. Both sections are written even when empty.
Json LocalGameServices::EncodeRecords() const {
  Json doc = Json::object();
  Json& achievements = doc["achievements"] = Json::object();
  for (const auto& [id, state] : achievements_) achievements[id] = {{"steps", state.steps}, {"unlocked", state.unlocked}};
  Json& boards = doc["leaderboards"] = Json::object();
  for (const auto& [id, entries] : leaderboards_) {
    Json list = Json::array();
    // The library turns a list of pairs that each begin with a string into an object, so every
    // entry becomes one object in the array.
    for (const auto& e : entries) list.push_back({{"player", e.player}, {"score", e.score}, {"date", e.date}});
    boards[id] = std::move(list);
  }
  return doc;
}

}  // namespace services
