#pragma once

#include <cstdint>
#include <span>

namespace Velmora {

// PBKDF2 (RFC 8018) with HMAC-SHA1 as its pseudo-random function: fills
// `out` with the first out.size() bytes of the derived stream. The same
// bytes as OpenSSL's PKCS5_PBKDF2_HMAC_SHA1, at about a tenth of its cost:
// the keyed inner and outer SHA-1 states are computed once, and each
// iteration compresses one block from copies of them (SHA-1's padding of
// its 20-byte message is the same every time), where OpenSSL's sets up an
// HMAC context per iteration. A derivation of the score store's 48 bytes at
// 1000 iterations was most of the instructions of a headless start.
// Every intermediate value is wiped before it returns.
void Pbkdf2HmacSha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out);

}  // namespace Velmora
