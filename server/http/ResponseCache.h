#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

  // The answer kept for `key`, else the one `build` makes (kept when it is
  // a 200). While one request builds a key's answer, the others that ask
  // for it meanwhile wait for that answer instead of each building it: a
  // board's top, read by everyone, would otherwise be built by every
  // request that came in the moment it expired. A build that throws is
  // shared with nobody; each waiter then builds its own.
  Response GetOrBuild(const std::string& key, const std::function<Response()>& build) {
    if (ttl_.count() <= 0) return build();
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto kept = entries_.find(key);
      if (kept != entries_.end() && std::chrono::steady_clock::now() < kept->second.until) return kept->second.response;
      const auto flying = flights_.find(key);
      if (flying == flights_.end()) break;
      const auto flight = flying->second;
      landed_.wait(lock, [&] { return flight->landed; });
      if (!flight->failed) return flight->response;
    }
    auto flight = std::make_shared<Flight>();
    flights_[key] = flight;
    const std::uint64_t generation = generation_;
    lock.unlock();
    Response response;
    try {
      response = build();
    } catch (...) {
      lock.lock();
      flight->landed = flight->failed = true;
      flights_.erase(key);
      landed_.notify_all();
      throw;
    }
    lock.lock();
    // Not kept when Clear() came while it was built: it may be from before
    // the change that cleared the cache.
    if (response.status == 200 && generation == generation_) {
      if (entries_.size() >= MaxEntries) entries_.clear();
      entries_[key] = {response, std::chrono::steady_clock::now() + ttl_};
    }
    flight->response = response;
    flight->landed = true;
    flights_.erase(key);
    landed_.notify_all();
    return response;
  }

  // The answer kept for `key` while it is fresh, without building one.
  std::optional<Response> Peek(const std::string& key) {
    if (ttl_.count() <= 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto kept = entries_.find(key);
    if (kept == entries_.end() || std::chrono::steady_clock::now() >= kept->second.until) return std::nullopt;
    return kept->second.response;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    ++generation_;
  }

 private:
  static constexpr std::size_t MaxEntries = 1024;
  struct Entry {
    Response response;
    std::chrono::steady_clock::time_point until;
  };
  // One answer being built, and who waits for it.
  struct Flight {
    bool landed = false;
    bool failed = false;
    Response response;
  };
  std::chrono::milliseconds ttl_;
  std::mutex mutex_;
  std::condition_variable landed_;
  std::map<std::string, Entry> entries_;
  std::map<std::string, std::shared_ptr<Flight>> flights_;
  std::uint64_t generation_ = 0;
};

}  // namespace server
