#pragma once

#include <stdexcept>
#include <string>

namespace Velmora {

// A cipher or secure-random operation failed: a ciphertext that is not a
// whole number of blocks, padding that does not check out (wrong password,
// key or IV, or damaged data), or the crypto library refusing an operation.
class CryptographicError : public std::runtime_error {
 public:
  explicit CryptographicError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora
