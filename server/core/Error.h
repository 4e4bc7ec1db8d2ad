#pragma once

#include <string>
#include <utility>
#include <variant>

namespace server {

// What went wrong, as a program can test it. Each code maps to one HTTP
// status in api/Json.cpp; the core never knows the status itself.
enum class ErrorCode {
  BadRequest,          // the request is not what the route takes
  InvalidName,         // a display name outside the rules
  Unauthorized,        // no token, an unknown or expired one
  WrongSecret,         // a known device with another secret
  NotFound,
  PayloadTooLarge,     // the body, or a replay, over its cap
  InvalidReplay,       // not a replay document the game can read
  WrongVersion,        // a replay of another version of the game
  WrongDailySeed,      // a daily run whose date does not give its seed
  ReplayTooLong,       // more frames than the server verifies
  NotIncremental,      // increment on an achievement without steps
  RateLimited,
  Unavailable,         // the database cannot be reached
  Internal,
};

// An error as a value: the code and one sentence for a person. The
// sentence never holds a secret, a token or a replay's contents.
struct Error {
  ErrorCode code = ErrorCode::Internal;
  std::string message;
};

// A value or the error that stopped it.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  T& Value() { return std::get<0>(state_); }
  const T& Value() const { return std::get<0>(state_); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() { return Value(); }
  const T& operator*() const { return Value(); }
  const Error& Err() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

struct Done {};
using Status = Result<Done>;

inline Error MakeError(ErrorCode code, std::string message) { return Error{code, std::move(message)}; }

}  // namespace server
