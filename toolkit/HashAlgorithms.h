#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "toolkit/PlainHmac.h"

namespace Velmora {

// The HMAC algorithm names that Encryption::HMACHash accepts, spelled
// exactly so (the names are case-sensitive). Each one is HMAC over the
// digest of the same name.
class HashAlgorithms {
 public:
  HashAlgorithms() = delete;

  static constexpr std::string_view HMACSHA256 = "HMACSHA256";
  static constexpr std::string_view HMACSHA1 = "HMACSHA1";
  static constexpr std::string_view HMACSHA384 = "HMACSHA384";
  static constexpr std::string_view HMACSHA512 = "HMACSHA512";
  // For reading old data only; MD5 is broken as a hash.
  static constexpr std::string_view HMACMD5 = "HMACMD5";

  // Each accepted name with the digest it is HMAC over.
  static constexpr std::array<std::pair<std::string_view, HmacDigest>, 5> Hmac{{
      {HMACSHA256, HmacDigest::Sha256},
      {HMACSHA1, HmacDigest::Sha1},
      {HMACSHA384, HmacDigest::Sha384},
      {HMACSHA512, HmacDigest::Sha512},
      {HMACMD5, HmacDigest::Md5},
  }};
};

}  // namespace Velmora
