#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Velmora {

// The digests an HMAC can be made over here.
enum class HmacDigest { Sha1, Sha256, Sha384, Sha512, Md5 };

// The longest MAC PlainHmac gives (SHA-512's).
constexpr std::size_t MaxHmacBytes = 64;

// HMAC (RFC 2104) of `data` under `key`, on OpenSSL's plain digest
// functions: the same bytes as an EVP_MAC of that digest, without fetching
// the MAC from a provider, which loaded OpenSSL's configuration and cost a
// few million instructions the first time a process stored a score. A key
// longer than the digest's block is hashed first. Returns the MAC's length;
// its bytes are the first ones of `out`. Every key block and digest state
// is wiped before it returns. Any thread.
std::size_t PlainHmac(HmacDigest digest, std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                      std::array<std::uint8_t, MaxHmacBytes>& out);

}  // namespace Velmora
