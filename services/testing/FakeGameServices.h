#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/CallbackQueue.h"
#include "services/GameServices.h"

namespace services {

// A game-services client for tests: it records every call and answers
// exactly when the test says. Like a real client it answers only from
// Update, never from inside a request.
//
// By default every request with a completion answers true at the next
// Update. A test can make a kind of request answer false, or hold its
// answers until released. A successful Authenticate answer signs the player
// in; SignOut signs out at once.
class FakeGameServices final : public GameServices {
 public:
  enum class Request { Authenticate, ReportScore, UnlockAchievement, IncrementAchievement };

  // One recorded call. `id` is the leaderboard or achievement id, `value` the
  // score, steps or debug flag, as the method takes them.
  struct Call {
    std::string method;
    std::string id;
    std::int64_t value = 0;
    bool hasCallback = false;
  };

  // How later requests are answered: at the next Update with `success`, for
  // every kind or one kind.
  void AnswerNextUpdate(bool success = true);
  void AnswerNextUpdate(Request kind, bool success);
  // Shorthand for AnswerNextUpdate(false).
  void FailAnswers() { AnswerNextUpdate(false); }
  void FailAnswers(Request kind) { AnswerNextUpdate(kind, false); }
  // Later requests wait, unanswered, until released.
  void HoldAnswers();
  void HoldAnswers(Request kind);
  // Held requests (all, or of one kind; or only the oldest) answer `success`
  // at the next Update. Returns how many were released.
  std::size_t ReleaseHeld(bool success);
  std::size_t ReleaseHeld(Request kind, bool success);
  bool ReleaseOldest(bool success);
  std::size_t HeldCount() const { return held_.size(); }
  std::size_t HeldCount(Request kind) const;

  // State the test sets directly.
  void SetAuthenticated(bool signedIn) { authenticated_ = signedIn; }
  // Also the player renaming themselves: the fake takes any name at once.
  bool SetUserName(const std::string& name) override {
    userName_ = name;
    return true;
  }
  // The boards page it names for a shared link; none by default.
  void SetBoardsPageUrl(std::string url) { boardsPageUrl_ = std::move(url); }
  std::string BoardsPageUrl() const override { return boardsPageUrl_; }
  // The avatar returned while signed in; none by default.
  void SetAvatar(std::optional<engine::Image> avatar) { avatar_ = std::move(avatar); }

  // Everything called so far, in order (queries included).
  const std::vector<Call>& Calls() const { return calls_; }
  std::size_t CountOf(std::string_view method) const;
  // The recorded calls of one method, in order.
  std::vector<Call> CallsOf(std::string_view method) const;
  void ClearCalls() { calls_.clear(); }
  int UpdateCount() const { return updates_; }

  GameServicesConfig ConfigureDefault() override;
  void Initialize(const GameServicesConfig& config) override;
  void SetDebugLogging(bool enabled) override;
  void Activate() override;
  bool IsAuthenticated() const override;
  std::string UserName() const override;
  const engine::Image* AvatarImage() const override;
  void Authenticate(Completion done) override;
  void SignOut() override;
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
  void UnlockAchievement(const std::string& achievementId, Completion done = {}) override;
  void IncrementAchievement(const std::string& achievementId, int steps, Completion done = {}) override;
  void ShowLeaderboard(const std::string& leaderboardId) override;
  void ShowAchievements() override;
  void Update(float unscaledDelta) override;

 private:
  struct Policy {
    bool hold = false;
    bool success = true;
  };
  struct Held {
    Request kind;
    Completion done;
  };

  void Record(std::string method, std::string id = {}, std::int64_t value = 0, bool hasCallback = false) const;
  void Receive(Request kind, Completion done);
  void Deliver(Request kind, Completion done, bool success);

  std::array<Policy, 4> policies_{};
  std::vector<Held> held_;
  CallbackQueue answers_;
  mutable std::vector<Call> calls_;
  bool authenticated_ = false;
  std::string userName_ = "Test Player";
  std::optional<engine::Image> avatar_;
  int updates_ = 0;
  std::string boardsPageUrl_;
};

}  // namespace services
