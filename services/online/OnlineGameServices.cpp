/*
 * Keeps a game playable whether or not its server answers. Runs, unlocks and increments go into
 * the outbox first and are sent from there, so a lost connection only delays them. Update drives
 * it all: it advances the clock, delivers HTTP answers, runs postponed completions, retries the
 * sign-in and pumps the outbox. Requests leave through Call, which drops answers that arrive after
 * a sign-out, and Judge sorts most answers into verdicts. A token comes only from StartSession, so
 * every way back online leads through it.
 */
#include "services/online/OnlineGameServices.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/prefs/Utf8Text.h"
#include "services/AchievementRequest.h"
#include "services/AvatarPicture.h"
#include "services/online/JsonAnswer.h"

namespace services::online {
namespace {

using Json = nlohmann::json;

// UTC keeps the date independent of the device's time zone. A four-digit year gives ten characters
// and a terminator, which fit the buffer.
std::string UtcDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// A path segment as it may stand in a URL: everything but the unreserved
// characters percent-encoded, so an identifier can never change the path.
std::string Segment(std::string_view text) {
  std::string out;
  // Works byte by byte: "a/b" becomes "a%2Fb", and a two-byte UTF-8 letter becomes two escapes.
  // The loop variable is unsigned so that bytes above 127 format as two hex digits and not as
  // negative numbers.
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

// One line of the server's error for the log: its code, which a program
// can test, never the sentence (which may quote what was sent).
std::string ShortCode(std::string code) {
  // A code of 40 bytes may pass and one of 41 may not. With the character check below, no space or
  // line break from the server gets into a log line.
  if (code.size() > 40 || !engine::Utf8Text::IsValid(code)) return "an unknown code";
  for (const char c : code)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return "an unknown code";
  return code;
}

}  // namespace

// Strips trailing slashes from the server's URL, because Url appends paths that begin with one and
// SameOriginPath expects a slash right after the prefix. A configured name that cleans to nothing
// leaves the stored name alone.
OnlineGameServices::OnlineGameServices(OnlineGameServicesOptions options)
    : options_(std::move(options)),
      http_(std::move(options_.http)),
      player_(options_.dataFolder, options_.randomBytes),
      outbox_(options_.dataFolder) {
  while (!options_.serverUrl.empty() && options_.serverUrl.back() == '/') options_.serverUrl.pop_back();
  if (const std::string name = PlayerNames::Clean(options_.playerName); !name.empty()) player_.SetName(name);
}

OnlineGameServices::~OnlineGameServices() = default;

// ---- set-up ---------------------------------------------------------------

void OnlineGameServices::Initialize(const GameServicesConfig&) {
  initialized_ = true;
  Debug("Online play: initialised.");
}

void OnlineGameServices::Activate() {
  if (!initialized_) {
    engine::Log::Warning("Game services: activated before being initialised; using the default configuration.");
    initialized_ = true;
  }
  activated_ = true;
  Debug("Online play: activated.");
}

// ---- the player -----------------------------------------------------------

std::string OnlineGameServices::UserName() const { return signedIn_ ? player_.Name() : std::string(); }

// The pointer leads into avatar_, so it holds only until the picture is replaced or the player
// signs out.
const engine::Image* OnlineGameServices::AvatarImage() const { return signedIn_ && avatar_ ? &*avatar_ : nullptr; }

// Success means that the player may play, not that the server agreed: once activated, a sign-in is
// answered true even if the server refuses, cannot be reached or outlasts signInPatience. False
// comes only from a missing activation or from SignOut.
void OnlineGameServices::Authenticate(Completion done) {
  if (!activated_) {
    engine::Log::Warning("Game services: sign-in was requested before the client was activated; it fails.");
    AnswerLater(std::move(done), false);
    return;
  }
  if (signedIn_) {
    AnswerLater(std::move(done), true);
    return;
  }
  signInWaiters_.push_back(std::move(done));
  if (signInWaiters_.size() > 1) return;  // one sign-in at a time; every caller hears its answer
  Debug("Online play: signing in.");
  signInGivesUpAt_ = now_ + options_.signInPatience;
  link_ = ServiceLink::Connecting;
  if (!sessionInFlight_) StartSession();
}

// Forgets the session but not the outbox: runs and achievement requests still waiting there go out
// after the next successful sign-in.
void OnlineGameServices::SignOut() {
  ++epoch_;  // answers still on their way are ignored
  if (!signInWaiters_.empty()) {
    auto waiters = std::move(signInWaiters_);
    signInWaiters_.clear();
    for (auto& done : waiters) AnswerLater(std::move(done), false);
  }
  if (signedIn_) Debug("Online play: signed out.");
  signedIn_ = false;
  link_ = ServiceLink::SignedOut;
  token_.clear();
  avatar_.reset();
  // The handlers that would clear these flags no longer run once the epoch has moved, so without
  // this line no new session, run or achievement request could start.
  sessionInFlight_ = runInFlight_ = requestInFlight_ = false;
  retryAt_ = -1.0;
  follows_.clear();
  CloseScreen();
}

// Answers whether the typed name is usable, not whether the server has it. Without a token
// SyncName does nothing, and the new name travels with the next session request instead.
bool OnlineGameServices::SetUserName(const std::string& typed) {
  const std::string name = PlayerNames::Clean(typed);
  if (name.empty()) return false;
  if (name == player_.Name()) return true;
  player_.SetName(name);
  // Only a picture drawn from the old name is redrawn; one that came from the server stays.
  if (avatar_ && !avatarFromServer_) avatar_ = AvatarPicture::Generate(name);
  SyncName();
  return true;
}

// Goes out without a token, since its answer is what brings one. The flag stays set until
// SessionAnswered, so that a retry and a refused token cannot start two sessions at once.
void OnlineGameServices::StartSession() {
  sessionInFlight_ = true;
  const Json body = {{"deviceId", player_.DeviceId()}, {"secret", player_.Secret()}, {"name", player_.Name()}};
  Call("POST", "/v1/sessions/device", body.dump(), false, [this](const HttpResponse& r) { SessionAnswered(r); });
}

// Sorts the answer three ways. A 200 with token and account puts the link Online. A 4xx other than
// 408 and 429 makes it Refused, with the next try only after the longest wait. Everything else, a
// 200 without a token included, counts as a lost server with growing waits. The waiters hear
// success in all three cases, because play goes on offline.
void OnlineGameServices::SessionAnswered(const HttpResponse& r) {
  sessionInFlight_ = false;
  const auto document = r.Ok() ? ParseAnswer(r.body) : std::nullopt;
  const auto token = document ? StringField(*document, "token") : std::nullopt;
  const auto account = document ? StringField(*document, "accountId") : std::nullopt;
  if (r.status == 200 && token && account && !token->empty()) {
    const bool wasOnline = link_ == ServiceLink::Online;
    token_ = *token;
    player_.SetAccountId(*account);
    // What the server holds, as the session's answer tells it. SyncName below compares it with the
    // current name, so a rename made while this request was away is sent now.
    serverName_ = StringField(*document, "name").value_or("");
    link_ = ServiceLink::Online;
    retryWait_ = 0.0;
    retryAt_ = -1.0;
    // Whatever wait an earlier set-back left, the outbox may send again at once.
    outboxRetryAt_ = 0.0;
    if (!wasOnline) engine::Log::Info("Online play: signed in to the server.");
    signedIn_ = true;
    if (!avatar_) avatar_ = AvatarPicture::Generate(player_.Name());
    if (const auto url = StringField(*document, "avatarUrl")) FetchAvatar(*url);
    SyncName();
    SyncAchievements();
    AnswerSignInWaiters(true);
    return;
  }
  if (r.Answered() && r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429) {
    if (link_ != ServiceLink::Refused)
      engine::Log::Warning(fmt::format(
          "Online play: the server refused this device's sign-in ({}, {}); the game plays on offline and keeps "
          "what it owes the server.",
          r.status, ShortCode(ErrorCode(r))));
    link_ = ServiceLink::Refused;
    token_.clear();
    retryAt_ = now_ + options_.retryMost;
  } else {
    LostServer(r.Answered() ? fmt::format("it answered {}", r.status)
               : r.Ok()     ? std::string("its answer was not understood")
                            : r.error);
  }
  // Reached only after a failure. A waiting caller, or a player who was already in, is signed in
  // locally, with a picture drawn from the name.
  if (!signInWaiters_.empty() || signedIn_) {
    signedIn_ = true;
    if (!avatar_) avatar_ = AvatarPicture::Generate(player_.Name());
  }
  AnswerSignInWaiters(true);
}

void OnlineGameServices::LostServer(std::string_view why) {
  if (link_ != ServiceLink::Offline)
    engine::Log::Warning(fmt::format(
        "Online play: the server cannot be reached ({}); the game plays on offline, and runs and achievements wait "
        "on disk.",
        why));
  else
    Debug(fmt::format("Online play: the server still cannot be reached ({}).", why));
  link_ = ServiceLink::Offline;
  // The wait doubles between two bounds. With bounds of 5 and 60 seconds, for example, it runs 5,
  // 10, 20, 40, 60, 60: the 0 left by a successful sign-in doubles to 0 and is raised to the first
  // bound.
  retryWait_ = std::clamp(retryWait_ * 2.0, options_.retryFirst, options_.retryMost);
  retryAt_ = now_ + retryWait_;
}

// Several requests that carried the same token may each come back with 401. The check on
// sessionInFlight_ lets those that arrive while a session request is out share it. Until it is
// answered the link is not Online, which holds the outbox back.
void OnlineGameServices::TokenRefused() {
  Debug("Online play: the server no longer takes the token; signing in again.");
  token_.clear();
  link_ = ServiceLink::Connecting;
  if (!sessionInFlight_) StartSession();
}

void OnlineGameServices::AnswerSignInWaiters(bool success) {
  // The list is taken out first, because a waiter may call Authenticate or SignOut and so change
  // signInWaiters_ during the walk.
  auto waiters = std::move(signInWaiters_);
  signInWaiters_.clear();
  // Called from Update (an answer or the patience running out): the
  // waiters hear it in this Update, a later one than their request.
  for (auto& done : waiters)
    if (done) done(success);
}

// The drawn picture stays in place unless the whole way succeeds: a path on our own server, a good
// answer and a picture that decodes and is not empty. The request carries no token.
void OnlineGameServices::FetchAvatar(const std::string& url) {
  const std::string path = SameOriginPath(url);
  if (path.empty() || !options_.decodePicture) return;
  Call("GET", path, std::nullopt, false, [this](const HttpResponse& r) {
    if (!r.Ok() || !signedIn_) return;
    if (auto picture = options_.decodePicture(r.body); picture && !picture->Empty()) {
      avatar_ = std::move(*picture);
      avatarFromServer_ = true;
    }
  });
}

void OnlineGameServices::SyncName() {
  // Nothing to do when the server already has this name. One rename is under way at a time, and a
  // change made meanwhile is picked up when the answer arrives.
  if (token_.empty() || player_.Name() == serverName_ || nameInFlight_) return;
  nameInFlight_ = true;
  const std::string wanted = player_.Name();
  Call("PATCH", "/v1/me", Json{{"name", wanted}}.dump(), true, [this, wanted](const HttpResponse& r) {
    nameInFlight_ = false;
    switch (Judge(r)) {
      case Verdict::Accepted:
        serverName_ = wanted;
        // If A was sent and the player is now called B, the names differ and B goes out; if
        // nothing changed, the call returns at once.
        SyncName();  // renamed again meanwhile
        break;
      case Verdict::Drop:
        engine::Log::Warning(fmt::format("Online play: the server refused the player's new name ({}).",
                                         ShortCode(ErrorCode(r))));
        serverName_ = wanted;  // not asked again in this run
        break;
      case Verdict::Reauthenticate:
        TokenRefused();
        break;
      case Verdict::Unreachable:
        LostServer(r.error);
        break;
      // No retry is set here. The name is compared again at the next successful sign-in or the
      // next rename.
      case Verdict::Retry:
        break;
    }
  });
}

// ---- scores and achievements ---------------------------------------------

void OnlineGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
  if (!signedIn_) {
    Debug("Online play: a score was not reported, as no player is signed in.");
    AnswerLater(std::move(done), false);
    return;
  }
  if (options_.catalog.FindLeaderboard(leaderboardId) == nullptr) {
    engine::Log::Warning("Game services: a score was sent to an unknown leaderboard and refused.");
    AnswerLater(std::move(done), false);
    return;
  }
  // The board is fed by the replay, not by the number: the score only serves to look up the run
  // behind it. The completion's success therefore means that the score was dealt with here, not
  // that the server has seen it.
  const auto run = options_.runBehindScore ? options_.runBehindScore(score) : std::nullopt;
  if (run) {
    SubmitRun(*run);
  } else {
    Debug("Online play: a score with no run behind it goes to no board.");
  }
  AnswerLater(std::move(done), true);
}

void OnlineGameServices::SubmitRun(const std::string& replay) {
  if (outbox_.AddRun(replay)) Debug("Online play: a run waits to be sent.");
}

void OnlineGameServices::UnlockAchievement(const std::string& achievementId, Completion done) {
  if (!signedIn_) {
    Debug("Online play: an achievement was not unlocked, as no player is signed in.");
    AnswerLater(std::move(done), false);
    return;
  }
  const AchievementDefinition* def = AchievementToUnlock(options_.catalog, achievementId);
  if (def == nullptr) {
    AnswerLater(std::move(done), false);
    return;
  }
  // An achievement with no record yet starts locked at zero steps.
  Outbox::Progress progress{};
  if (const auto it = outbox_.Achievements().find(achievementId); it != outbox_.Achievements().end())
    progress = it->second;
  // An achievement that is already unlocked answers true without a second request or a second
  // notice.
  if (!progress.unlocked) {
    progress.unlocked = true;
    if (def->Incremental()) progress.steps = def->totalSteps;
    outbox_.SetProgress(achievementId, progress);
    // Zero steps marks an unlock: SendNextAchievementRequest picks the address to call by it.
    outbox_.AddAchievementRequest({achievementId, 0, {}});
    Debug("Online play: achievement unlocked.");
    TellUnlocked(*def);
  }
  AnswerLater(std::move(done), true);
}

void OnlineGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
  if (!signedIn_) {
    Debug("Online play: an achievement was not incremented, as no player is signed in.");
    AnswerLater(std::move(done), false);
    return;
  }
  const AchievementDefinition* def = AchievementToIncrement(options_.catalog, achievementId, steps);
  if (def == nullptr) {
    AnswerLater(std::move(done), false);
    return;
  }
  Outbox::Progress progress{};
  if (const auto it = outbox_.Achievements().find(achievementId); it != outbox_.Achievements().end())
    progress = it->second;
  // Progress is raised here at once, while the request carries the increment and not the new
  // total. When the increment completes the achievement it is unlocked locally, and no separate
  // unlock request is queued.
  if (!progress.unlocked) {
    progress.steps = StepsAfterIncrement(*def, progress.steps, steps);
    progress.unlocked = progress.steps >= def->totalSteps;
    outbox_.SetProgress(achievementId, progress);
    // A request id of its own, so that a retry after a lost answer counts once.
    outbox_.AddAchievementRequest({achievementId, steps, PlayerNames::DeviceId(options_.randomBytes)});
    if (progress.unlocked) TellUnlocked(*def);
  }
  AnswerLater(std::move(done), true);
}

void OnlineGameServices::SyncAchievements() {
  if (token_.empty()) {
    // Failed concerns the server's copy only; AchievementRows still lists the catalogue with the
    // local progress.
    achievementsLoading_ = Loading::Failed;
    return;
  }
  achievementsLoading_ = Loading::Loading;
  Call("GET", "/v1/achievements", std::nullopt, true, [this](const HttpResponse& r) {
    const auto document = r.Ok() ? ParseAnswer(r.body) : std::nullopt;
    if (document && document->is_object() && document->contains("achievements")) {
      MergeAchievements(*document);
      achievementsLoading_ = Loading::Ready;
      return;
    }
    // A good status with an unusable document also ends here. Judge calls it Accepted, so neither
    // branch below runs and the link stays as it is.
    achievementsLoading_ = Loading::Failed;
    if (Judge(r) == Verdict::Reauthenticate) TokenRefused();
    else if (Judge(r) == Verdict::Unreachable) LostServer(r.error);
  });
}

// Progress only moves forward: the larger step count wins, and unlocked on either side stays
// unlocked, so an answer that lags behind cannot undo what was earned offline. With 7 steps here,
// a server's 4 leaves 7 and its 9 gives 9. Callers must pass an object that has "achievements", as
// a missing key must not be read from a const document.
void OnlineGameServices::MergeAchievements(const Json& document) {
  const Json& list = document["achievements"];
  if (!list.is_array()) return;
  for (const Json& entry : list) {
    const auto id = StringField(entry, "id");
    if (!id || options_.catalog.FindAchievement(*id) == nullptr) continue;
    // The raw entry is kept because AchievementRows takes the server's wording from it.
    serverAchievements_[*id] = entry;
    Outbox::Progress progress{};
    if (const auto it = outbox_.Achievements().find(*id); it != outbox_.Achievements().end()) progress = it->second;
    const auto steps = IntField(entry, "progress").value_or(0);
    // The clamp comes before the cast, so the value fits an int: -3 becomes 0 and anything above
    // 2^30 becomes 2^30.
    progress.steps = std::max<int>(progress.steps, static_cast<int>(std::clamp<std::int64_t>(steps, 0, 1 << 30)));
    progress.unlocked = progress.unlocked || BoolField(entry, "unlocked").value_or(false);
    outbox_.SetProgress(*id, progress);
  }
}

// ---- the outbox -----------------------------------------------------------

OnlineGameServices::Verdict OnlineGameServices::Judge(const HttpResponse& r) {
  // Decides whether a queued request is worth repeating. Timeouts (408), rate limits (429) and
  // server errors may pass, so the request is kept; another 4xx, such as 404, would meet the same
  // refusal again, so it is dropped. A 401 faults the token and not the request. What is left
  // over, such as a 304, is treated as a passing trouble.
  if (!r.Answered()) return Verdict::Unreachable;
  if (r.Ok()) return Verdict::Accepted;
  if (r.status == 401) return Verdict::Reauthenticate;
  if (r.status == 408 || r.status == 429 || r.status >= 500) return Verdict::Retry;
  if (r.status >= 400) return Verdict::Drop;
  return Verdict::Retry;
}

// Expects an object "error" with a text field "code" in it; other shapes give the fallback text.
// The result is the server's own wording, so it goes through ShortCode before it is logged.
std::string OnlineGameServices::ErrorCode(const HttpResponse& r) {
  const auto document = ParseAnswer(r.body);
  if (!document || !document->is_object() || !document->contains("error")) return "no code";
  return StringField((*document)["error"], "code").value_or("no code");
}

// Runs every frame. The two flags allow one run and one achievement request at a time, so each
// queue is sent in its own order, while both share the same wait after a set-back.
void OnlineGameServices::PumpOutbox() {
  if (link_ != ServiceLink::Online || token_.empty() || now_ < outboxRetryAt_) return;
  if (!runInFlight_ && outbox_.NextRun() != nullptr) SendNextRun();
  if (!requestInFlight_ && outbox_.NextAchievementRequest() != nullptr) SendNextAchievementRequest();
}

// Kept apart from the sign-in's wait: here the server did answer but could not take the request,
// so the link stays Online and only the outbox pauses.
void OnlineGameServices::OutboxSetBack() {
  outboxRetryWait_ = std::clamp(outboxRetryWait_ * 2.0, options_.retryFirst, options_.retryMost);
  outboxRetryAt_ = now_ + outboxRetryWait_;
}

void OnlineGameServices::SendNextRun() {
  const Outbox::Run& run = *outbox_.NextRun();
  runInFlight_ = true;
  // Copied, because `run` refers into the outbox, which may have changed by the time the answer
  // comes.
  const std::string key = run.key;
  const auto date = StringField(run.replay, "daily");
  // A replay with a text field "daily" belongs to that day's board, any other to the all-time
  // board. FollowRuns uses this when the server's answer names no board.
  const std::string board = date ? "daily-" + *date : "all-time";
  Call("POST", "/v1/runs", run.replay.dump(), true, [this, key, board](const HttpResponse& r) {
    runInFlight_ = false;
    // RunDone does not say which run it means, so the answer counts only while the run it belongs
    // to is still the next one.
    if (outbox_.NextRun() == nullptr || outbox_.NextRun()->key != key) return;
    switch (Judge(r)) {
      case Verdict::Accepted: {
        outbox_.RunDone(true);
        ++runsSent_;
        outboxRetryWait_ = 0.0;
        Debug("Online play: the server took a run.");
        // Accepted does not yet mean verified. FollowRuns asks about the run by its id; without an
        // id the run is done all the same, but no rank is looked up for it.
        const auto document = ParseAnswer(r.body);
        if (const auto runId = document ? StringField(*document, "runId") : std::nullopt)
          follows_.push_back({*runId, board, 0, now_ + options_.retryFirst});
        break;
      }
      case Verdict::Drop:
        outbox_.RunDone(false);
        engine::Log::Warning(fmt::format("Online play: the server refused a run for good ({}, {}); it was dropped.",
                                         r.status, ShortCode(ErrorCode(r))));
        break;
      // In this case and the two below, the run stays at the head of the outbox, and PumpOutbox
      // sends it again once the link and the wait allow.
      case Verdict::Reauthenticate:
        TokenRefused();
        break;
      case Verdict::Retry:
        Debug(fmt::format("Online play: the server could not take a run now ({}); it stays in the outbox.", r.status));
        OutboxSetBack();
        break;
      case Verdict::Unreachable:
        LostServer(r.error);
        break;
    }
  });
}

void OnlineGameServices::SendNextAchievementRequest() {
  const Outbox::AchievementRequest& request = *outbox_.NextAchievementRequest();
  requestInFlight_ = true;
  std::string path = "/v1/achievements/" + Segment(request.achievementId);
  std::string body = "{}";
  if (request.steps == 0) {
    path += "/unlock";
  } else {
    path += "/increment";
    // The id comes from the outbox and not from here, so each repeat of this request carries the
    // same one.
    body = Json{{"steps", request.steps}, {"requestId", request.requestId}}.dump();
  }
  const std::string id = request.achievementId;
  const std::string requestId = request.requestId;
  Call("POST", path, body, true, [this, id, requestId](const HttpResponse& r) {
    requestInFlight_ = false;
    const auto* next = outbox_.NextAchievementRequest();
    // The achievement's id alone would not do: two increments of one achievement in a row are told
    // apart by their request ids.
    if (next == nullptr || next->achievementId != id || next->requestId != requestId) return;
    switch (Judge(r)) {
      case Verdict::Accepted: {
        outbox_.AchievementRequestDone();
        outboxRetryWait_ = 0.0;
        // The answer describes a single achievement, so it is wrapped in a list of one to suit
        // MergeAchievements.
        if (const auto document = ParseAnswer(r.body); document && document->is_object())
          MergeAchievements(Json{{"achievements", Json::array({*document})}});
        break;
      }
      case Verdict::Drop:
        outbox_.AchievementRequestDone();
        engine::Log::Warning(fmt::format(
            "Online play: the server refused an achievement request for good ({}, {}); it was dropped.", r.status,
            ShortCode(ErrorCode(r))));
        break;
      case Verdict::Reauthenticate:
        TokenRefused();
        break;
      case Verdict::Retry:
        OutboxSetBack();
        break;
      case Verdict::Unreachable:
        LostServer(r.error);
        break;
    }
  });
}

// ---- a run's rank ---------------------------------------------------------

void OnlineGameServices::FollowRuns() {
  if (follows_.empty() || token_.empty()) return;
  std::vector<Follow> due;
  // Each due entry leaves the list before its request goes out, so the next frame does not ask
  // again. A run that is still pending is put back by the handler with one more try counted.
  std::erase_if(follows_, [&](const Follow& f) {
    if (f.at > now_) return false;
    due.push_back(f);
    return true;
  });
  for (const Follow& f : due) {
    Call("GET", "/v1/runs/" + Segment(f.runId), std::nullopt, false, [this, f](const HttpResponse& r) {
      const auto document = r.Ok() ? ParseAnswer(r.body) : std::nullopt;
      const std::string status = document ? StringField(*document, "status").value_or("") : "";
      // A verified or rejected run is settled and not followed further. Anything else, a failed
      // request included, uses up a try.
      if (status == "verified") {
        FetchRank(document ? StringField(*document, "board").value_or(f.board) : f.board);
      } else if (status == "rejected") {
        engine::Log::Info("Online play: the server replayed a run and did not verify it; it is on no board.");
      } else if (f.tries < MaxFollowTries) {
        // Pending, or no answer: look again a little later.
        follows_.push_back({f.runId, f.board, f.tries + 1, now_ + options_.retryFirst});
      }
    });
  }
}

void OnlineGameServices::FetchRank(const std::string& board) {
  Call("GET", "/v1/boards/" + Segment(board) + "/around-me?count=1", std::nullopt, true,
       [this, board](const HttpResponse& r) {
         const auto document = r.Ok() ? ParseAnswer(r.body) : std::nullopt;
         if (!document || !document->is_object() || !(*document)["entries"].is_array()) return;
         for (const Json& entry : (*document)["entries"]) {
           // The answer may list neighbours as well; only the player's own entry gives the rank.
           if (StringField(entry, "accountId").value_or("") != player_.AccountId()) continue;
           // A rank below 1, or too large for the cast, leaves the last known one in place.
           if (const auto rank = IntField(entry, "rank"); rank && *rank > 0 && *rank < (1 << 30))
             ranks_[board] = static_cast<int>(*rank);
         }
         // The board on screen shows the new rank too.
         if (screen_ == Screen::Leaderboard) FetchBoard();
       });
}

std::optional<int> OnlineGameServices::BoardRank(const std::string& board) const {
  const auto found = ranks_.find(board);
  if (found == ranks_.end()) return std::nullopt;
  return found->second;
}

// ---- screens --------------------------------------------------------------

void OnlineGameServices::ShowLeaderboard(const std::string& leaderboardId) {
  if (!signedIn_) {
    engine::Log::Info("Game services: the leaderboard needs a signed-in player; nothing is shown.");
    return;
  }
  if (options_.catalog.FindLeaderboard(leaderboardId) == nullptr) {
    engine::Log::Warning("Game services: an unknown leaderboard was asked for; nothing is shown.");
    return;
  }
  screen_ = Screen::Leaderboard;
  tab_ = Tab::AllTime;
  watchLoading_ = Loading::Idle;
  FetchBoard();
}

void OnlineGameServices::ShowAchievements() {
  if (!signedIn_) {
    engine::Log::Info("Game services: the achievements need a signed-in player; nothing is shown.");
    return;
  }
  screen_ = Screen::Achievements;
  SyncAchievements();
}

void OnlineGameServices::SelectTab(Tab tab) {
  if (screen_ != Screen::Leaderboard) return;
  tab_ = tab;
  FetchBoard();
}

void OnlineGameServices::CloseScreen() {
  screen_ = Screen::None;
  boardRows_.clear();
  boardLoading_ = Loading::Idle;
  // Makes board and replay answers still on their way stale, so that a late one cannot fill or act
  // on a closed screen.
  ++boardRequest_;
  watchLoading_ = Loading::Idle;
}

std::string OnlineGameServices::TodayBoard() const {
  return "daily-" + (options_.today ? options_.today() : UtcDate());
}

void OnlineGameServices::FetchBoard() {
  // Each fetch takes a new number, and its answer is used only while that number is current. If
  // fetch 5 answers after fetch 6 has started, its rows are ignored, whatever order the answers
  // arrive in.
  const std::uint64_t request = ++boardRequest_;
  boardLoading_ = Loading::Loading;
  boardRows_.clear();
  std::string path;
  switch (tab_) {
    case Tab::AllTime: path = "/v1/boards/all-time?limit=10"; break;
    case Tab::Today: path = "/v1/boards/" + Segment(TodayBoard()) + "?limit=10"; break;
    case Tab::AroundMe: path = "/v1/boards/all-time/around-me?count=10"; break;
  }
  // This board is built around the player, so it cannot be asked for without a token. The other
  // two can, and carry the token only if there is one.
  if (tab_ == Tab::AroundMe && token_.empty()) {
    boardLoading_ = Loading::Failed;
    return;
  }
  Call("GET", path, std::nullopt, !token_.empty(), [this, request](const HttpResponse& r) {
    if (request != boardRequest_) return;  // another tab, or the screen closed
    const auto document = r.Ok() ? ParseAnswer(r.body) : std::nullopt;
    if (!document || !document->is_object() || !(*document)["entries"].is_array()) {
      boardLoading_ = Loading::Failed;
      if (Judge(r) == Verdict::Reauthenticate) TokenRefused();
      return;
    }
    std::vector<BoardRow> rows;
    for (const Json& entry : (*document)["entries"]) {
      // Holds even if the server sends more than was asked for.
      if (rows.size() >= 10) break;
      BoardRow row;
      row.rank = static_cast<int>(std::clamp<std::int64_t>(IntField(entry, "rank").value_or(0), 0, 1 << 30));
      row.accountId = StringField(entry, "accountId").value_or("");
      row.name = engine::Utf8Text::Repaired(StringField(entry, "name").value_or("?"));
      row.score = IntField(entry, "score").value_or(0);
      row.runId = StringField(entry, "runId").value_or("");
      // Without the check for an empty id, a row that has none would pass for the player's own
      // whenever the player has no account id either.
      row.own = !row.accountId.empty() && row.accountId == player_.AccountId();
      if (const auto url = StringField(entry, "avatarUrl")) avatarUrls_[row.accountId] = *url;
      rows.push_back(std::move(row));
    }
    boardRows_ = std::move(rows);
    boardLoading_ = Loading::Ready;
    FetchRowAvatars();
  });
}

void OnlineGameServices::FetchRowAvatars() {
  if (!options_.decodePicture) return;
  for (const BoardRow& row : boardRows_) {
    if (row.accountId.empty() || rowAvatars_.contains(row.accountId)) continue;
    const auto url = avatarUrls_.find(row.accountId);
    const std::string path = url != avatarUrls_.end() ? SameOriginPath(url->second) : std::string();
    if (path.empty()) continue;
    // The cache is emptied as a whole when full, and pictures are fetched again as later boards
    // need them.
    if (rowAvatars_.size() >= MaxRowAvatars) rowAvatars_.clear();
    // The null entry marks the picture as asked for, so `contains` above keeps a later board from
    // asking again. If the download fails the null stays, and the account is not tried again until
    // the cache is emptied.
    rowAvatars_[row.accountId] = nullptr;
    const std::string account = row.accountId;
    Call("GET", path, std::nullopt, false, [this, account](const HttpResponse& r) {
      if (!r.Ok()) return;
      if (auto picture = options_.decodePicture(r.body); picture && !picture->Empty())
        rowAvatars_[account] = std::make_shared<const engine::Image>(std::move(*picture));
    });
  }
}

// Null covers both a picture never asked for and one that has not arrived. The shared pointer
// keeps a picture alive for its holder even after the cache is emptied.
std::shared_ptr<const engine::Image> OnlineGameServices::RowAvatar(const BoardRow& row) const {
  const auto found = rowAvatars_.find(row.accountId);
  return found != rowAvatars_.end() ? found->second : nullptr;
}

// Builds each row in layers: the catalogue's text first, then the server's name and description
// where they are not empty, then the progress kept in the outbox. It works offline, as only the
// middle layer needs the server.
std::vector<OnlineGameServices::AchievementRow> OnlineGameServices::AchievementRows() const {
  std::vector<AchievementRow> rows;
  for (const auto& def : options_.catalog.achievements) {
    AchievementRow row{def.id, def.name, def.description, def.totalSteps, 0, false};
    if (const auto server = serverAchievements_.find(def.id); server != serverAchievements_.end()) {
      if (const auto name = StringField(server->second, "name"); name && !name->empty())
        row.name = engine::Utf8Text::Repaired(*name);
      if (const auto description = StringField(server->second, "description"); description && !description->empty())
        row.description = engine::Utf8Text::Repaired(*description);
    }
    if (const auto it = outbox_.Achievements().find(def.id); it != outbox_.Achievements().end()) {
      row.unlocked = it->second.unlocked;
      // Never shows more than the total: 12 steps of 10 read as 10, and a plain achievement with a
      // total of 0 shows 0.
      row.progress = std::min(it->second.steps, std::max(def.totalSteps, 0));
      if (row.steps > 0 && it->second.steps >= row.steps) row.unlocked = true;
    }
    rows.push_back(std::move(row));
  }
  // Unlocked ones come first; being stable, the partition keeps the catalogue's order within both
  // groups.
  std::stable_partition(rows.begin(), rows.end(), [](const AchievementRow& r) { return r.unlocked; });
  return rows;
}

void OnlineGameServices::Watch(std::size_t index) {
  if (screen_ != Screen::Leaderboard || index >= boardRows_.size() || boardRows_[index].runId.empty()) return;
  if (watchLoading_ == Loading::Loading) return;
  watchLoading_ = Loading::Loading;
  const std::uint64_t request = boardRequest_;
  Call("GET", "/v1/runs/" + Segment(boardRows_[index].runId) + "/replay", std::nullopt, false,
       [this, request](const HttpResponse& r) {
         if (request != boardRequest_ || screen_ != Screen::Leaderboard) return;
         if (!r.Ok() || r.body.empty()) {
           watchLoading_ = Loading::Failed;
           engine::Log::Warning(fmt::format("Online play: the run to watch could not be downloaded ({}).",
                                            r.Answered() ? std::to_string(r.status) : r.error));
           return;
         }
         // Closed before the replay is handed over, so that closing cannot undo anything watchRun
         // sets up. The answer's body does not belong to the screen and outlives this call.
         CloseScreen();
         if (options_.watchRun) options_.watchRun(r.body);
       });
}

// ---- frame ----------------------------------------------------------------

void OnlineGameServices::Update(float unscaledDelta) {
  // A negative frame time counts as zero, so the clock never runs backwards. Answers are delivered
  // before the patience is checked, so a sign-in answer that arrives in the last frame still
  // counts, and the outbox comes after both, so a new token is put to use in the same frame.
  now_ += std::max(0.0f, unscaledDelta);
  http_->Poll();
  answers_.RunDue();
  if (!signInWaiters_.empty() && now_ >= signInGivesUpAt_) {
    // The server is slow: the player plays on offline while the sign-in goes on.
    if (link_ == ServiceLink::Connecting) link_ = ServiceLink::Offline;
    signedIn_ = true;
    if (!avatar_) avatar_ = AvatarPicture::Generate(player_.Name());
    Debug("Online play: the server is slow to answer; playing on while it does.");
    AnswerSignInWaiters(true);
  }
  // A negative retryAt_ means that no retry is set. Any request that loses the server sets one
  // through LostServer, so the way back online is a new session and not a repeat of that request.
  if (signedIn_ && retryAt_ >= 0.0 && now_ >= retryAt_ && !sessionInFlight_) {
    retryAt_ = -1.0;
    if (link_ != ServiceLink::Refused) link_ = link_ == ServiceLink::Online ? link_ : ServiceLink::Offline;
    StartSession();
  }
  PumpOutbox();
  FollowRuns();
}

void OnlineGameServices::Drain(double seconds) {
#ifdef __EMSCRIPTEN__
  // A page cannot wait: what is owed is only set going, and the browser
  // carries the requests through after the game has ended.
  (void)seconds;
  http_->Poll();
  PumpOutbox();
#else
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    http_->Poll();
    PumpOutbox();
    const bool owed = outbox_.RunsWaiting() > 0 || outbox_.AchievementRequestsWaiting() > 0;
    const bool working = http_->InFlight() > 0;
    // With nothing in flight, waiting helps only if something is owed and may be sent now. The
    // clock now_ stands still in this loop, since only Update moves it, so a set-back's wait
    // cannot run out here and ends the drain.
    if (!working && (!owed || link_ != ServiceLink::Online || now_ < outboxRetryAt_)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
#endif
}

// ---- plumbing -------------------------------------------------------------

void OnlineGameServices::Call(std::string method, std::string path, std::optional<std::string> body, bool withToken,
                              Answer then) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = Url(path);
  request.timeoutSeconds = options_.requestTimeout;
  request.headers.emplace_back("Accept", "application/json");
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  // Without a token the request still goes out, only without this header.
  if (withToken && !token_.empty()) request.headers.emplace_back("Authorization", "Bearer " + token_);
  if (debug_) engine::Log::Info(fmt::format("Online play: {} {}", request.method, path.substr(0, path.find('?'))));
  // The epoch is captured by value: a request sent in epoch 3 is dropped once SignOut has made it
  // 4. This comes before `then`, so no handler has to check for a sign-out itself.
  const std::uint64_t epoch = epoch_;
  http_->Send(std::move(request), [this, epoch, then = std::move(then)](HttpResponse response) {
    if (epoch != epoch_) return;  // signed out since
    then(response);
  });
}

std::string OnlineGameServices::Url(std::string_view path) const { return options_.serverUrl + std::string(path); }

// Gives the path to fetch, or an empty string for an address that must not be fetched. A leading
// slash marks a path of our own server, but two slashes name another host.
std::string OnlineGameServices::SameOriginPath(const std::string& url) const {
  // Pictures come from our server only: an address it names elsewhere is
  // not fetched, and the avatar is drawn here instead.
  if (!url.empty() && url.front() == '/' && (url.size() < 2 || url[1] != '/')) return url;
  // The slash after the prefix matters. If the server's URL ends in "host", an address going on as
  // "host2/a.png" shares the prefix but is refused, while "host/a.png" gives "/a.png".
  if (url.size() > options_.serverUrl.size() && url.compare(0, options_.serverUrl.size(), options_.serverUrl) == 0 &&
      url[options_.serverUrl.size()] == '/')
    return url.substr(options_.serverUrl.size());
  return {};
}

void OnlineGameServices::Debug(std::string_view line) const {
  if (debug_) engine::Log::Info(line);
}

void OnlineGameServices::TellUnlocked(const AchievementDefinition& def) {
  if (!unlockListener_) return;
  // The listener is looked up again when the news is told: one cleared in
  // between (the toast gone with its scene) hears nothing.
  answers_.Post(1, [this, id = def.id, name = def.name] {
    if (unlockListener_) unlockListener_(id, name);
  });
}

// Postpones the completion instead of calling it, so a caller does not hear its answer from inside
// its own call. An empty completion is dropped.
void OnlineGameServices::AnswerLater(Completion done, bool success) {
  if (!done) return;
  answers_.Post(1, [done = std::move(done), success] { done(success); });
}

// ---- files ----------------------------------------------------------------

bool OnlineGameServices::Flush() {
  // Kept in a variable so that the outbox is flushed even when this one fails; joining both calls
  // directly with && would skip the second.
  const bool player = player_.Store().Flush();
  return outbox_.Store().Flush() && player;
}

bool OnlineGameServices::FlushIfDirty() {
  const bool player = player_.Store().FlushIfDirty();
  return outbox_.Store().FlushIfDirty() && player;
}

bool OnlineGameServices::Dirty() const { return player_.Store().Dirty() || outbox_.Store().Dirty(); }

void OnlineGameServices::KeepRecordsInMemory() {
  player_.Store().KeepChangesInMemory();
  outbox_.Store().KeepChangesInMemory();
}

}  // namespace services::online
