#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace server {

// Wall-clock time as the store keeps it: Unix milliseconds, UTC.
inline std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "2026-12-25T19:04:05Z" for a time in Unix milliseconds.
std::string Iso8601(std::int64_t millis);

}  // namespace server
