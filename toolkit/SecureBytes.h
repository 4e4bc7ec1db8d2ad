#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace Velmora {

// Something that fills a buffer with random bytes. The toolkit's random
// helpers take one so that tests can hand them chosen bytes; the default is
// SecureBytes::Fill.
using ByteSource = std::function<void(std::span<std::uint8_t>)>;

// The cryptographic random byte source (OpenSSL's RAND_bytes, seeded by the
// operating system). Any thread.
class SecureBytes {
 public:
  SecureBytes() = delete;

  // Fills all of `buffer`; throws CryptographicError when the source fails,
  // never hands out weak bytes.
  static void Fill(std::span<std::uint8_t> buffer);
  static ByteSource Source() { return &Fill; }
};

}  // namespace Velmora
