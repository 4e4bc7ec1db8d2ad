/*
 * Fills a buffer from OpenSSL's random source piece by piece, throwing at the first failure.
 */
#include "toolkit/SecureBytes.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "toolkit/CryptographicError.h"

namespace Velmora {

void SecureBytes::Fill(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // RAND_bytes takes its length as an int, so larger buffers need several calls.
    const std::size_t chunk = std::min<std::size_t>(buffer.size() - done, INT_MAX);
    if (RAND_bytes(buffer.data() + done, static_cast<int>(chunk)) != 1)
      throw CryptographicError("The secure random byte source failed.");
    done += chunk;
  }
}

}  // namespace Velmora
