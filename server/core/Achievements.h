#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/Error.h"
#include "server/store/Store.h"

namespace server {

// One achievement of the game's catalogue.
struct AchievementEntry {
  std::string id;
  std::string name;
  std::string description;  // how to earn it
  int steps = 0;            // 0: unlocked in one go; else the steps that unlock it
};

struct AchievementView {
  AchievementEntry entry;
  int progress = 0;
  bool unlocked = false;
};

// Achievements per account. The catalogue is the game's own list; unlock
// and increment are idempotent under retries: a request id an account has
// used before changes nothing the second time.
class Achievements {
 public:
  // The game's catalogue (its identifiers, names and steps).
  static std::vector<AchievementEntry> GameCatalogue();

  explicit Achievements(std::vector<AchievementEntry> catalogue) : catalogue_(std::move(catalogue)) {}

  std::vector<AchievementView> List(Transaction& tx, std::string_view accountId) const;
  Result<AchievementView> Unlock(Transaction& tx, std::string_view accountId, std::string_view id,
                                 const std::optional<std::string>& requestId) const;
  Result<AchievementView> Increment(Transaction& tx, std::string_view accountId, std::string_view id, int steps,
                                    const std::optional<std::string>& requestId) const;

  // 1 to 64 of A-Z a-z 0-9 _ - (a UUID fits).
  static bool ValidRequestId(std::string_view id);

 private:
  const AchievementEntry* Find(std::string_view id) const;
  AchievementView Current(Transaction& tx, std::string_view accountId, const AchievementEntry& entry) const;
  std::vector<AchievementEntry> catalogue_;
};

}  // namespace server
