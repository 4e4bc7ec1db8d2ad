#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// Token buckets by key (a client's address, an account): each key may make
// `perSecond` requests a second on average and `burst` at once. A rate of
// 0 lets everything through. Kept in this process's memory: behind a
// proxy that spreads clients over several servers, each server counts its
// own share. Safe to use from many threads.
class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

  // Takes one request's token; when there is none, false and the whole
  // seconds to wait for the next one (at least 1) in `retryAfter`.
  bool Take(std::string_view key, int& retryAfter);
  bool Enabled() const { return perSecond_ > 0; }

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point at{};
  };
  static constexpr std::size_t MaxKeys = 100000;  // past this, full buckets are forgotten

  double perSecond_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
