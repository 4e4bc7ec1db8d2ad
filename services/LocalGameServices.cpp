#include "services/LocalGameServices.h"

#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/base/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/Utf8Text.h"
#include "services/AvatarPicture.h"

namespace services {
namespace {

using Json = nlohmann::json;

std::string SystemUserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr && pw->pw_name[0] != '\0')
    return pw->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
  return "Player";
}

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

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

}  // namespace

LocalGameServices::LocalGameServices(LocalGameServicesOptions options) : options_(std::move(options)) {
  playerName_ = engine::Utf8Text::Repaired(options_.playerName.empty() ? SystemUserName() : options_.playerName);
  if (!options_.dataFolder.empty()) {
    file_ = options_.dataFolder / FileName;
    storeMode_ = StoreMode::File;
    Load();
  }
}

LocalGameServices::~LocalGameServices() { Flush(); }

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
  activated_ = true;
  Debug("Game services: activated.");
}

// ---- the player -----------------------------------------------------------

std::string LocalGameServices::UserName() const { return signedIn_ ? playerName_ : std::string(); }

const engine::Image* LocalGameServices::AvatarImage() const {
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
  signInWaiters_.push_back(std::move(done));
  if (!first) return;  // one sign-in at a time; this caller hears its answer too
  Debug("Game services: signing in.");
  const std::uint64_t attempt = ++signInAttempt_;
  answers_.Post(options_.signInFrames, [this, attempt] { CompleteSignIn(attempt); });
}

void LocalGameServices::CompleteSignIn(std::uint64_t attempt) {
  if (attempt != signInAttempt_) return;  // cancelled by SignOut, whose answer went out already
  const bool success = !options_.signInFails;
  if (success) {
    signedIn_ = true;
    avatar_.reset();
    Debug("Game services: signed in.");
    answers_.Post(options_.avatarFrames, [this, attempt] {
      if (attempt == signInAttempt_ && signedIn_) avatar_ = AvatarPicture::Generate(playerName_);
    });
  } else {
    engine::Log::Info("Game services: sign-in failed (the local service is set to fail sign-ins).");
  }
  auto waiters = std::move(signInWaiters_);
  signInWaiters_.clear();
  for (auto& done : waiters)
    if (done) done(success);
}

void LocalGameServices::SignOut() {
  ++signInAttempt_;
  if (!signInWaiters_.empty()) {
    auto waiters = std::move(signInWaiters_);
    signInWaiters_.clear();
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
  auto& entries = leaderboards_[leaderboardId];
  auto it = std::find_if(entries.begin(), entries.end(), [&](const ScoreEntry& e) { return e.player == playerName_; });
  if (it == entries.end()) {
    entries.push_back({playerName_, score, Today()});
    Changed();
  } else if (score > it->score) {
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
  const AchievementDefinition* def = options_.catalog.FindAchievement(achievementId);
  if (def == nullptr) {
    engine::Log::Warning("Game services: an unknown achievement was to be unlocked; the request was refused.");
    Answer(std::move(done), false);
    return;
  }
  AchievementState& state = achievements_[achievementId];
  if (!state.unlocked) {
    state.unlocked = true;
    if (def->Incremental()) state.steps = def->totalSteps;
    Changed();
    Debug("Game services: achievement unlocked.");
  }
  Answer(std::move(done), true);
}

void LocalGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
  if (!signedIn_) {
    Debug("Game services: an achievement was not incremented, as no player is signed in.");
    Answer(std::move(done), false);
    return;
  }
  const AchievementDefinition* def = options_.catalog.FindAchievement(achievementId);
  if (def == nullptr) {
    engine::Log::Warning("Game services: an unknown achievement was to be incremented; the request was refused.");
    Answer(std::move(done), false);
    return;
  }
  if (!def->Incremental()) {
    engine::Log::Warning("Game services: an achievement that is not incremental was to be incremented; the request was refused.");
    Answer(std::move(done), false);
    return;
  }
  if (steps < 1) {
    engine::Log::WarningFormat("Game services: an achievement increment of {0} steps was refused; it must be at least 1.", steps);
    Answer(std::move(done), false);
    return;
  }
  AchievementState& state = achievements_[achievementId];
  if (!state.unlocked) {
    // Add in 64 bits: a huge increment must not wrap below the total.
    state.steps = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(state.steps) + steps, def->totalSteps));
    if (state.steps >= def->totalSteps) {
      state.unlocked = true;
      Debug("Game services: achievement unlocked.");
    }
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
  screen_ = Screen::Leaderboard;
  screenLeaderboard_ = leaderboardId;
}

void LocalGameServices::ShowAchievements() {
  if (!signedIn_) {
    engine::Log::Info("Game services: the achievements need a signed-in player; nothing is shown.");
    return;
  }
  screen_ = Screen::Achievements;
}

void LocalGameServices::CloseScreen() {
  screen_ = Screen::None;
  screenLeaderboard_.clear();
}

const LeaderboardDefinition* LocalGameServices::OpenLeaderboard() const {
  return screen_ == Screen::Leaderboard ? options_.catalog.FindLeaderboard(screenLeaderboard_) : nullptr;
}

std::vector<LocalGameServices::LeaderboardRow> LocalGameServices::LeaderboardRows(std::size_t maxRows) const {
  std::vector<LeaderboardRow> rows;
  if (screen_ != Screen::Leaderboard) return rows;
  const auto found = leaderboards_.find(screenLeaderboard_);
  if (found == leaderboards_.end()) return rows;
  std::vector<ScoreEntry> entries = found->second;
  // Best first; on equal scores whoever set it first ranks first.
  std::stable_sort(entries.begin(), entries.end(), [](const ScoreEntry& a, const ScoreEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.date != b.date) return a.date < b.date;
    return a.player < b.player;
  });
  for (std::size_t i = 0; i < entries.size() && rows.size() < maxRows; ++i) {
    const auto& e = entries[i];
    const int rank = (i > 0 && entries[i - 1].score == e.score) ? rows.back().rank : static_cast<int>(i) + 1;
    rows.push_back({rank, e.player, e.score, e.date, e.player == playerName_});
  }
  return rows;
}

std::vector<LocalGameServices::AchievementRow> LocalGameServices::AchievementRows() const {
  std::vector<AchievementRow> rows;
  for (const auto& def : options_.catalog.achievements) {
    AchievementRow row{def.id, def.name, false, def.Incremental(), 0, def.Incremental() ? def.totalSteps : 0};
    if (const auto it = achievements_.find(def.id); it != achievements_.end()) {
      row.unlocked = it->second.unlocked;
      if (row.incremental) {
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
  // Records first, so an answer of success means the change is on disk.
  if (dirty_ && !(lastWriteFailed_ && !changedSinceFailure_)) Flush();
  answers_.RunDue();
}

void LocalGameServices::Answer(Completion done, bool success) {
  if (!done) return;
  answers_.Post(options_.answerFrames, [done = std::move(done), success] { done(success); });
}

void LocalGameServices::Debug(std::string_view line) const {
  if (debugLogging_) engine::Log::Info(line);
}

std::string LocalGameServices::Today() const { return options_.today ? options_.today() : LocalDate(); }

// ---- records file ---------------------------------------------------------

void LocalGameServices::Changed() {
  dirty_ = true;
  changedSinceFailure_ = true;
}

void LocalGameServices::Load() {
  std::string text, error;
  engine::AtomicFile::RemoveStaleTemporaries(file_);
  switch (engine::AtomicFile::Read(file_, text, error)) {
    case engine::AtomicFile::ReadStatus::Missing:
      return;
    case engine::AtomicFile::ReadStatus::Failed:
      storeMode_ = StoreMode::ReadFailure;
      engine::Log::ErrorFormat(
          "Game services: the records file {0} could not be read ({1}). Achievements and scores start empty "
          "and that file will not be written over in this run.",
          file_.string(), error);
      return;
    case engine::AtomicFile::ReadStatus::Ok:
      break;
  }
  std::string problem;
  if (ParseRecords(text, problem)) return;

  achievements_.clear();
  leaderboards_.clear();
  const auto aside = engine::AtomicFile::MoveAside(file_, error);
  if (!aside) {
    storeMode_ = StoreMode::ReadFailure;
    engine::Log::ErrorFormat(
        "Game services: the records file {0} is damaged ({1}) and could not be moved aside ({2}). "
        "Achievements and scores start empty and that file will not be written over in this run.",
        file_.string(), problem, error);
    return;
  }
  engine::Log::WarningFormat(
      "Game services: the records file {0} is damaged ({1}); it was moved to {2} and achievements and "
      "scores start empty.",
      file_.string(), problem, aside->string());
}

// The whole file is judged at once: its parts refer to one another (a best
// score belongs to a player), and a half-trusted record is worse than a
// clean start whose old file is kept beside it.
bool LocalGameServices::ParseRecords(const std::string& text, std::string& problem) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // Not e.what(): it quotes the file's text, which holds player data.
    problem = fmt::format("not valid JSON, stopped at byte {}", e.byte);
    return false;
  } catch (const Json::exception&) {
    problem = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    problem = "not a JSON object";
    return false;
  }
  if (doc.contains("achievements")) {
    const Json& list = doc["achievements"];
    if (!list.is_object()) {
      problem = "\"achievements\" is not an object";
      return false;
    }
    for (const auto& [id, entry] : list.items()) {
      std::int64_t steps = 0;
      if (!entry.is_object() || !entry.contains("steps") || !entry.contains("unlocked") ||
          !IsInt(entry["steps"], 0, std::numeric_limits<int>::max(), steps) || !entry["unlocked"].is_boolean()) {
        problem = "an achievement entry is malformed";
        return false;
      }
      achievements_[id] = {static_cast<int>(steps), entry["unlocked"].get<bool>()};
    }
  }
  if (doc.contains("leaderboards")) {
    const Json& boards = doc["leaderboards"];
    if (!boards.is_object()) {
      problem = "\"leaderboards\" is not an object";
      return false;
    }
    for (const auto& [id, entries] : boards.items()) {
      if (!entries.is_array()) {
        problem = "a leaderboard is not a list";
        return false;
      }
      auto& out = leaderboards_[id];
      for (const Json& e : entries) {
        std::int64_t score = 0;
        if (!e.is_object() || !e.contains("player") || !e.contains("score") || !e.contains("date") ||
            !e["player"].is_string() || !e["date"].is_string() ||
            !IsInt(e["score"], std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                   score)) {
          problem = "a leaderboard entry is malformed";
          return false;
        }
        out.push_back({e["player"].get<std::string>(), score, e["date"].get<std::string>()});
      }
    }
  }
  return true;
}

std::string LocalGameServices::SerializeRecords() const {
  Json doc = Json::object();
  Json& achievements = doc["achievements"] = Json::object();
  for (const auto& [id, state] : achievements_) achievements[id] = {{"steps", state.steps}, {"unlocked", state.unlocked}};
  Json& boards = doc["leaderboards"] = Json::object();
  for (const auto& [id, entries] : leaderboards_) {
    Json list = Json::array();
    for (const auto& e : entries) list.push_back({{"player", e.player}, {"score", e.score}, {"date", e.date}});
    boards[id] = std::move(list);
  }
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool LocalGameServices::Flush() {
  if (!dirty_) return true;
  if (storeMode_ == StoreMode::Memory) {
    dirty_ = false;
    return true;
  }
  if (storeMode_ == StoreMode::ReadFailure) return false;  // said so at load
  changedSinceFailure_ = false;
  std::string error;
  bool ok = engine::DataFolder::Ensure(options_.dataFolder, error);
  if (ok) ok = engine::AtomicFile::Write(file_, SerializeRecords(), error);
  if (!ok) {
    if (!lastWriteFailed_) {
      engine::Log::ErrorFormat(
          "Game services: achievements and scores cannot be saved to {0} ({1}); they are kept in memory for "
          "this run.",
          file_.string(), error);
    }
    lastWriteFailed_ = true;
    return false;
  }
  lastWriteFailed_ = false;
  dirty_ = false;
  return true;
}

}  // namespace services
