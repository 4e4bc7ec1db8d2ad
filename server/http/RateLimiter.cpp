/*
 * Refills a key's bucket from the time since its last use, so no timer runs, then takes one token
 * or tells how long to wait.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

bool RateLimiter::Take(std::string_view key, int& retryAfter) {
  if (perSecond_ <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= MaxKeys) {
    // Forget the keys whose buckets have filled again: they owe nothing.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double refill = std::chrono::duration<double>(now - it->second.at).count() * perSecond_;
      it = it->second.tokens + refill >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  // An unseen key starts with a full bucket, so forgetting a full one changes nothing for its
  // client.
  auto [it, fresh] = buckets_.try_emplace(std::string(key), Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
    b.at = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return true;
  }
  // With 0.25 tokens left at 0.5 a second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
  retryAfter = std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
  return false;
}

}  // namespace server
