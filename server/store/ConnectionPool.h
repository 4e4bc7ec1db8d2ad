#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

// A fixed set of database connections shared by threads: Take() waits for
// a free one, Give() returns it. A connection found broken is replaced by
// its owner before it is given back.
template <class Connection>
class ConnectionPool {
 public:
  void Add(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(connection));
    free_cv_.notify_one();
  }

  std::unique_ptr<Connection> Take() {
    std::unique_lock lock(mutex_);
    free_cv_.wait(lock, [&] { return !free_.empty(); });
    auto connection = std::move(free_.back());
    free_.pop_back();
    return connection;
  }

  void Give(std::unique_ptr<Connection> connection) { Add(std::move(connection)); }

 private:
  std::mutex mutex_;
  std::condition_variable free_cv_;
  std::vector<std::unique_ptr<Connection>> free_;
};

}  // namespace server
