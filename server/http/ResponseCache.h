#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/http/Message.h"

namespace server {

// Answers kept for a moment: the most read pages (a board's top) are built
// once per `ttl` rather than once per request. What another server process
// changed shows after at most `ttl`; what this one changed, at once, as it
// calls Clear(). A ttl of 0 keeps nothing. Safe to use from many threads.
class ResponseCache {
 public:
  explicit ResponseCache(std::chrono::milliseconds ttl) : ttl_(ttl) {}

  std::optional<Response> Get(const std::string& key) {
    if (ttl_.count() <= 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end() || std::chrono::steady_clock::now() >= it->second.until) return std::nullopt;
    return it->second.response;
  }

  void Put(const std::string& key, const Response& response) {
    if (ttl_.count() <= 0) return;
    std::lock_guard lock(mutex_);
    if (entries_.size() >= MaxEntries) entries_.clear();
    entries_[key] = {response, std::chrono::steady_clock::now() + ttl_};
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  static constexpr std::size_t MaxEntries = 1024;
  struct Entry {
    Response response;
    std::chrono::steady_clock::time_point until;
  };
  std::chrono::milliseconds ttl_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace server
