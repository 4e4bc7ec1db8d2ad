/*
 * Computes an HMAC in two hash passes, the inner over the padded key and the data, the outer over
 * the padded key and the inner result. One template body serves every digest, and PlainHmac only
 * picks the instantiation for the enum value. The MAC lands at the front of the caller's buffer,
 * and the returned length says how much of it to read.
 */
#include "toolkit/PlainHmac.h"

// The plain digest functions are marked deprecated in OpenSSL 3 in favour of
// EVP digests and MACs; the functions themselves are kept (as for PBKDF2).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <algorithm>

#include "toolkit/Wiped.h"

namespace Velmora {
namespace {

// One digest's plain functions and sizes.
template <typename Ctx, int (*Init)(Ctx*), int (*Update)(Ctx*, const void*, std::size_t),
          int (*Final)(unsigned char*, Ctx*), std::size_t Block, std::size_t Size>
struct Digest {
  static std::size_t Hmac(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                          std::array<std::uint8_t, MaxHmacBytes>& out) {
    // The first bound lets Final write into out, the second lets the hash of an over-long key fit
    // in keyBlock.
    static_assert(Size <= MaxHmacBytes && Size <= Block);
    // Relies on starting as zeros: a 20-byte key with a 64-byte block fills only the front, and
    // the other 44 bytes must be zero padding.
    Wiped<std::array<std::uint8_t, Block>> keyBlock;
    Wiped<Ctx> ctx;
    // A key of exactly Block bytes is used as it stands; only a longer one is hashed.
    if (key.size() > Block) {
      Init(&ctx.value);
      Update(&ctx.value, key.data(), key.size());
      Final(keyBlock.value.data(), &ctx.value);
    } else {
      std::copy(key.begin(), key.end(), keyBlock.value.begin());
    }
    Wiped<std::array<std::uint8_t, Block>> pad;
    Wiped<std::array<std::uint8_t, Size>> inner;
    for (std::size_t i = 0; i < Block; ++i) pad.value[i] = keyBlock.value[i] ^ 0x36;
    Init(&ctx.value);
    Update(&ctx.value, pad.value.data(), Block);
    Update(&ctx.value, data.data(), data.size());
    Final(inner.value.data(), &ctx.value);
    // Built from keyBlock again, since pad now holds the inner mask.
    for (std::size_t i = 0; i < Block; ++i) pad.value[i] = keyBlock.value[i] ^ 0x5c;
    Init(&ctx.value);
    Update(&ctx.value, pad.value.data(), Block);
    Update(&ctx.value, inner.value.data(), Size);
    // Writes Size bytes; the rest of out keeps its old contents.
    Final(out.data(), &ctx.value);
    return Size;
  }
};

using Sha1 = Digest<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final, SHA_CBLOCK, SHA_DIGEST_LENGTH>;
using Sha256 = Digest<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final, SHA256_CBLOCK, SHA256_DIGEST_LENGTH>;
using Sha384 = Digest<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final, SHA512_CBLOCK, SHA384_DIGEST_LENGTH>;
using Sha512 = Digest<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final, SHA512_CBLOCK, SHA512_DIGEST_LENGTH>;
using Md5 = Digest<MD5_CTX, MD5_Init, MD5_Update, MD5_Final, MD5_CBLOCK, MD5_DIGEST_LENGTH>;

}  // namespace

std::size_t PlainHmac(HmacDigest digest, std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                      std::array<std::uint8_t, MaxHmacBytes>& out) {
  switch (digest) {
    case HmacDigest::Sha1: return Sha1::Hmac(key, data, out);
    case HmacDigest::Sha256: return Sha256::Hmac(key, data, out);
    case HmacDigest::Sha384: return Sha384::Hmac(key, data, out);
    case HmacDigest::Sha512: return Sha512::Hmac(key, data, out);
    case HmacDigest::Md5: return Md5::Hmac(key, data, out);
  }
  // Reached only by a value outside the enumerators; out is untouched.
  return 0;
}

}  // namespace Velmora
