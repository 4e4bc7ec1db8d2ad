/*
 * Plays a game service whose answers the caller controls, and records the calls made to it. A
 * request goes through Receive, which looks up the policy for its kind and either keeps the
 * callback in held_ or passes it to Deliver. Deliver only queues the answer; Update runs the
 * queue, so no callback runs inside the request that it answers. Held requests wait until one of
 * the release methods hands them to Deliver.
 */
#include "services/testing/FakeGameServices.h"

#include <algorithm>

namespace services {

void FakeGameServices::AnswerNextUpdate(bool success) {
  // Replaces each kind's policy, which also ends holding. It stays in force for later requests
  // until changed again, and requests already held stay held.
  for (auto& p : policies_) p = {false, success};
}
void FakeGameServices::AnswerNextUpdate(Request kind, bool success) {
  policies_[static_cast<std::size_t>(kind)] = {false, success};
}
void FakeGameServices::HoldAnswers() {
  // Only the hold flag changes, so answers already queued are still given.
  for (auto& p : policies_) p.hold = true;
}
void FakeGameServices::HoldAnswers(Request kind) { policies_[static_cast<std::size_t>(kind)].hold = true; }

std::size_t FakeGameServices::ReleaseHeld(bool success) {
  // Taken out of held_ first, so the list is already empty while the answers are being queued.
  auto released = std::move(held_);
  held_.clear();
  for (auto& h : released) Deliver(h.kind, std::move(h.done), success);
  return released.size();
}

std::size_t FakeGameServices::ReleaseHeld(Request kind, bool success) {
  std::vector<Held> released, kept;
  // Splits the list in one pass, keeping the order of arrival in both halves. With kinds A, B, A
  // held, releasing A delivers the first and third and keeps B.
  for (auto& h : held_) (h.kind == kind ? released : kept).push_back(std::move(h));
  held_ = std::move(kept);
  for (auto& h : released) Deliver(h.kind, std::move(h.done), success);
  return released.size();
}

bool FakeGameServices::ReleaseOldest(bool success) {
  if (held_.empty()) return false;
  // New requests are added at the back, so the front one has waited longest.
  Held h = std::move(held_.front());
  held_.erase(held_.begin());
  Deliver(h.kind, std::move(h.done), success);
  return true;
}

std::size_t FakeGameServices::HeldCount(Request kind) const {
  return static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(), [&](const Held& h) { return h.kind == kind; }));
}

std::size_t FakeGameServices::CountOf(std::string_view method) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.method == method; }));
}

std::vector<FakeGameServices::Call> FakeGameServices::CallsOf(std::string_view method) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

// Const because the getters record themselves too, so a test's own query of IsAuthenticated also
// adds to the calls.
void FakeGameServices::Record(std::string method, std::string id, std::int64_t value, bool hasCallback) const {
  calls_.push_back({std::move(method), std::move(id), value, hasCallback});
}

void FakeGameServices::Receive(Request kind, Completion done) {
  const Policy& p = policies_[static_cast<std::size_t>(kind)];
  if (p.hold) {
    held_.push_back({kind, std::move(done)});
  } else {
    // The outcome is fixed when the request arrives. Changing the policy afterwards does not alter
    // an answer already queued.
    Deliver(kind, std::move(done), p.success);
  }
}

void FakeGameServices::Deliver(Request kind, Completion done, bool success) {
  answers_.Post(1, [this, kind, done = std::move(done), success] {
    // Set before the callback runs, so a callback that asks IsAuthenticated already sees the
    // player signed in. A failed sign-in leaves the state as it was.
    if (kind == Request::Authenticate && success) authenticated_ = true;
    // A caller may pass no callback; the answer's effect on the sign-in state still happens.
    if (done) done(success);
  });
}

GameServicesConfig FakeGameServices::ConfigureDefault() {
  Record("ConfigureDefault");
  return {};
}
void FakeGameServices::Initialize(const GameServicesConfig&) { Record("Initialize"); }
void FakeGameServices::SetDebugLogging(bool enabled) { Record("SetDebugLogging", {}, enabled ? 1 : 0); }
void FakeGameServices::Activate() { Record("Activate"); }

bool FakeGameServices::IsAuthenticated() const {
  Record("IsAuthenticated");
  return authenticated_;
}
std::string FakeGameServices::UserName() const {
  Record("UserName");
  // The name and avatar are given only while signed in; otherwise the result is an empty string or
  // null.
  return authenticated_ ? userName_ : std::string();
}
const engine::Image* FakeGameServices::AvatarImage() const {
  Record("AvatarImage");
  return authenticated_ && avatar_ ? &*avatar_ : nullptr;
}

void FakeGameServices::Authenticate(Completion done) {
  // Recorded before the callback is moved away in the next line, while it can still be tested for
  // presence.
  Record("Authenticate", {}, 0, static_cast<bool>(done));
  Receive(Request::Authenticate, std::move(done));
}
void FakeGameServices::SignOut() {
  Record("SignOut");
  // Takes effect at once, unlike Authenticate, whose result waits for Update.
  authenticated_ = false;
}
void FakeGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
  Record("ReportScore", leaderboardId, score, static_cast<bool>(done));
  Receive(Request::ReportScore, std::move(done));
}
void FakeGameServices::UnlockAchievement(const std::string& achievementId, Completion done) {
  Record("UnlockAchievement", achievementId, 0, static_cast<bool>(done));
  Receive(Request::UnlockAchievement, std::move(done));
}
void FakeGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
  Record("IncrementAchievement", achievementId, steps, static_cast<bool>(done));
  Receive(Request::IncrementAchievement, std::move(done));
}
void FakeGameServices::ShowLeaderboard(const std::string& leaderboardId) { Record("ShowLeaderboard", leaderboardId); }
void FakeGameServices::ShowAchievements() { Record("ShowAchievements"); }

void FakeGameServices::Update(float) {
  ++updates_;
  // The step that runs queued answers: without a call to Update, no callback fires and no sign-in
  // completes.
  answers_.RunDue();
}

}  // namespace services
