#pragma once

#include <openssl/crypto.h>

namespace Velmora {

// A value (a key block, a digest's state) that is zeroed when it goes,
// however the scope is left.
template <typename T>
struct Wiped {
  T value{};
  Wiped() = default;
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() { OPENSSL_cleanse(&value, sizeof value); }
};

}  // namespace Velmora
