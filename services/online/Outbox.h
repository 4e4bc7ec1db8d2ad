#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/JsonFileStore.h"

namespace services::online {

// What the online client still owes the server, kept in
// "online-outbox.json" in the data folder (engine::JsonFileStore's rules),
// so a run made offline, or while the server refused for a passing reason,
// survives a kill and is sent when the server answers:
//  - runs: replay documents to post, oldest first, each under a key made
//    from its text; a run whose key was sent before is not queued again;
//  - achievement requests: unlocks and increments, in the order they were
//    made, each increment with a request id so that a retry counts once;
//  - the player's achievements as this device knows them (what was earned
//    here, merged with what the server said), for the screens.
//
// An item leaves the outbox only when the server accepted it, or refused it
// for good (the caller says so in one line). At most MaxRuns runs wait; a
// run past that pushes out the oldest, with a line.
class Outbox {
 public:
  static constexpr std::string_view FileName = "online-outbox.json";
  static constexpr std::size_t MaxRuns = 16;
  static constexpr std::size_t MaxSentKeys = 64;

  struct Run {
    std::string key;
    nlohmann::json replay;
  };
  struct AchievementRequest {
    std::string achievementId;
    int steps = 0;          // 0: an unlock; otherwise an increment of this many
    std::string requestId;  // increments only
  };
  struct Progress {
    int steps = 0;
    bool unlocked = false;
  };

  explicit Outbox(const std::filesystem::path& dataFolder);

  // Queues a run; false when it was sent or queued before (nothing changes).
  bool AddRun(const std::string& replayText);
  const Run* NextRun() const { return runs_.empty() ? nullptr : &runs_.front(); }
  // The first run was accepted (it is remembered as sent) or refused for good.
  void RunDone(bool accepted);
  std::size_t RunsWaiting() const { return runs_.size(); }

  void AddAchievementRequest(AchievementRequest request);
  const AchievementRequest* NextAchievementRequest() const {
    return requests_.empty() ? nullptr : &requests_.front();
  }
  void AchievementRequestDone();
  std::size_t AchievementRequestsWaiting() const { return requests_.size(); }

  const std::map<std::string, Progress>& Achievements() const { return progress_; }
  // This device's record of one achievement changed (or the server told us).
  void SetProgress(const std::string& achievementId, Progress progress);

  // The key a replay's text is known by: FNV-1a of the text, 16 hex digits.
  static std::string KeyOf(std::string_view replayText);

  engine::JsonFileStore& Store() { return store_; }
  const engine::JsonFileStore& Store() const { return store_; }

 private:
  engine::JsonFileStore::Decoding Decode(const nlohmann::json& document);
  nlohmann::json Encode() const;

  std::deque<Run> runs_;
  std::deque<AchievementRequest> requests_;
  std::map<std::string, Progress> progress_;
  std::deque<std::string> sent_;  // keys of runs the server took, newest last
  engine::JsonFileStore store_;
};

}  // namespace services::online
