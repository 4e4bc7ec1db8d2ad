#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// The standard argument errors. Messages are given by the thrower; the
// parameter name, where there is one, is kept apart so callers can test it.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const std::string& message, std::string paramName = {})
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

class ArgumentOutOfRangeError : public std::out_of_range {
 public:
  ArgumentOutOfRangeError(std::string paramName, const std::string& message)
      : std::out_of_range(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

class NotSupportedError : public std::logic_error {
 public:
  explicit NotSupportedError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace engine
