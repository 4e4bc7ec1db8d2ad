// Our PBKDF2-HMAC-SHA1 against two references we did not write: the test
// vectors of RFC 6070, and OpenSSL's own PKCS5_PBKDF2_HMAC_SHA1 over the
// edges that matter (empty and block-sized passwords, a password longer than
// SHA-1's block that HMAC hashes first, outputs ending inside a block).
#include "toolkit/Pbkdf2HmacSha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes a view with its own length, so zero bytes inside a std::string survive the conversion.
Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Writes the high four bits first, so 0x0c becomes "0c". Comparing text instead of bytes makes a
// mismatch readable in the failure message.
std::string Hex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The size of the output buffer is what tells the function how many bytes to derive, so it is set
// before the call.
Bytes Ours(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
  Bytes out(length);
  Velmora::Pbkdf2HmacSha1(password, salt, iterations, out);
  return out;
}

TEST(Pbkdf2HmacSha1, GivesTheVectorsOfRfc6070) {
  struct Case {
    std::string password, salt;
    int iterations;
    std::size_t length;
    std::string expected;
  };
  // SHA-1 gives 20 bytes a block, so the 25 byte case needs a second block and uses 5 bytes of it.
  // The last case passes explicit lengths, 9 and 5, because a plain literal would end at its
  // embedded zero.
  const std::vector<Case> cases = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(Hex(Ours(Of(c.password), Of(c.salt), c.iterations, c.length)), c.expected);
  }
}

TEST(Pbkdf2HmacSha1, AgreesWithOpenSslAtTheEdges) {
  const Bytes salt13 = {0x3c, 0x91, 0x5e, 0x07, 0xd2, 0x48, 0xaf, 0x16, 0x6b, 0xe3, 0x80, 0x2d, 0xf9};
  // 63, 64 and 65 sit around the 64 byte block of SHA-1; from 65 on, HMAC replaces the password by
  // its hash.
  for (const std::size_t passwordLength : {0u, 1u, 20u, 63u, 64u, 65u, 200u}) {
    // Lengths on both sides of the 20 byte block: 61 needs four blocks and takes a single byte
    // from the last.
    for (const std::size_t length : {1u, 19u, 20u, 21u, 32u, 48u, 61u}) {
      for (const int iterations : {1, 2, 1000}) {
        SCOPED_TRACE(std::to_string(passwordLength) + " byte password, " + std::to_string(length) + " bytes, " +
                     std::to_string(iterations) + " iterations");
        Bytes password(passwordLength);
        // Wraps modulo 256: byte 0 is 11, byte 1 is 48 and byte 7 is 270 - 256 = 14. As 37 is odd,
        // no value repeats within 200 bytes, so a misplaced byte changes the password.
        for (std::size_t i = 0; i < passwordLength; ++i) password[i] = static_cast<std::uint8_t>(i * 37 + 11);
        Bytes reference(length);
        // OpenSSL returns 1 on success. An assertion is used here because after a failure the
        // reference would hold nothing worth comparing.
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(password.data()),
                                         static_cast<int>(password.size()), salt13.data(),
                                         static_cast<int>(salt13.size()), iterations, static_cast<int>(length),
                                         reference.data()),
                  1);
        EXPECT_EQ(Hex(Ours(password, salt13, iterations, length)), Hex(reference));
      }
    }
  }
}

}  // namespace
