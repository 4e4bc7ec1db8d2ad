#include "toolkit/Pbkdf2HmacSha1.h"

// SHA-1's plain state functions are marked deprecated in OpenSSL 3 in favour
// of EVP digests, whose contexts cannot be copied without an allocation; the
// functions themselves are kept, and are what a cheap PBKDF2 needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "toolkit/Wiped.h"

namespace Velmora {
namespace {

constexpr std::size_t kBlock = SHA_CBLOCK;         // 64
constexpr std::size_t kDigest = SHA_DIGEST_LENGTH;  // 20

}  // namespace

void Pbkdf2HmacSha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out) {
  // HMAC's key block: a key longer than a block is hashed first.
  Wiped<std::array<std::uint8_t, kBlock>> key;
  if (password.size() > kBlock) {
    SHA1(password.data(), password.size(), key.value.data());
  } else {
    std::copy(password.begin(), password.end(), key.value.begin());
  }
  Wiped<std::array<std::uint8_t, kBlock>> pad;
  Wiped<SHA_CTX> inner, outer, work;
  for (std::size_t i = 0; i < kBlock; ++i) pad.value[i] = key.value[i] ^ 0x36;
  SHA1_Init(&inner.value);
  SHA1_Update(&inner.value, pad.value.data(), kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) pad.value[i] = key.value[i] ^ 0x5c;
  SHA1_Init(&outer.value);
  SHA1_Update(&outer.value, pad.value.data(), kBlock);

  Wiped<std::array<std::uint8_t, kDigest>> u, t;
  // Every later HMAC hashes a 20-byte message after a keyed 64-byte block,
  // inner and outer alike: 84 bytes, whose last block is the message, the
  // 0x80 that ends it, zeros and the length in bits (672) big-endian. The
  // message goes at the start of that one block, which is compressed from
  // the keyed state directly, without SHA1_Update's and SHA1_Final's
  // buffering, padding and wiping each time.
  Wiped<std::array<std::uint8_t, kBlock>> last;
  last.value[kDigest] = 0x80;
  last.value[kBlock - 2] = static_cast<std::uint8_t>((8 * (kBlock + kDigest)) >> 8);
  last.value[kBlock - 1] = static_cast<std::uint8_t>((8 * (kBlock + kDigest)) & 0xFF);
  // The digest of the message in `last` from `keyed`, written over the message.
  auto compress = [&](const SHA_CTX& keyed) {
    work.value = keyed;
    SHA1_Transform(&work.value, last.value.data());
    const SHA_LONG h[] = {work.value.h0, work.value.h1, work.value.h2, work.value.h3, work.value.h4};
    for (std::size_t i = 0; i < 5; ++i) {
      last.value[4 * i] = static_cast<std::uint8_t>(h[i] >> 24);
      last.value[4 * i + 1] = static_cast<std::uint8_t>(h[i] >> 16);
      last.value[4 * i + 2] = static_cast<std::uint8_t>(h[i] >> 8);
      last.value[4 * i + 3] = static_cast<std::uint8_t>(h[i]);
    }
  };
  // HMAC of the 20 bytes in u.value, written back to u.value.
  auto hmacOfU = [&] {
    std::copy(u.value.begin(), u.value.end(), last.value.begin());
    compress(inner.value);
    compress(outer.value);
    std::copy_n(last.value.begin(), kDigest, u.value.begin());
  };

  std::size_t written = 0;
  for (std::uint32_t block = 1; written < out.size(); ++block) {
    const std::array<std::uint8_t, 4> index = {static_cast<std::uint8_t>(block >> 24),
                                               static_cast<std::uint8_t>(block >> 16),
                                               static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
    // U1 = HMAC(password, salt || INT(block)).
    work.value = inner.value;
    SHA1_Update(&work.value, salt.data(), salt.size());
    SHA1_Update(&work.value, index.data(), index.size());
    SHA1_Final(u.value.data(), &work.value);
    work.value = outer.value;
    SHA1_Update(&work.value, u.value.data(), kDigest);
    SHA1_Final(u.value.data(), &work.value);
    t.value = u.value;
    for (int i = 1; i < iterations; ++i) {
      hmacOfU();
      for (std::size_t b = 0; b < kDigest; ++b) t.value[b] ^= u.value[b];
    }
    const std::size_t n = std::min(kDigest, out.size() - written);
    std::copy_n(t.value.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(written));
    written += n;
  }
}

}  // namespace Velmora
