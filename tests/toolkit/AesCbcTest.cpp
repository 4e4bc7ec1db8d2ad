// AES-CBC with PKCS#7 padding against references we did not write: the CBC
// examples of NIST SP 800-38A (F.2.1, F.2.3, F.2.5), with the padding block
// that `openssl enc -aes-{128,192,256}-cbc` appends to them, and OpenSSL's
// EVP ciphers over every length around the block edges and over final
// blocks whose padding is right or wrong in each way that matters.
#include "toolkit/AesCbc.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Velmora::AesCbc;

// Reads two digits per byte; an odd digit at the end is dropped, so "0a1" gives the single byte
// 0x0a.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Bytes that climb or fall by a fixed step and wrap at 256: with start 11 and step 13, the byte at
// index 19 is 258 - 256 = 2.
Bytes Counting(std::size_t n, int start, int step) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(start + step * static_cast<int>(i));
  return out;
}

// The length is in bytes. Anything other than 16 or 24 selects the 256-bit cipher, so callers must
// pass 32 for that one.
const EVP_CIPHER* EvpCipher(std::size_t keyLength) {
  return keyLength == 16 ? EVP_aes_128_cbc() : keyLength == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
}

// OpenSSL's EVP cipher over `data`: with its PKCS#7 padding, or none
// (`pad` false), which makes any final block we like. Nothing when it
// refuses the data.
std::optional<Bytes> Evp(bool encrypt, const Bytes& data, const Bytes& key, const Bytes& iv, bool pad = true) {
  // The deleter frees the context on the early return as well.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // Padding adds between 1 and 16 bytes, so one spare block is enough: 16 bytes in can become 32
  // out.
  Bytes out(data.size() + 16);
  int n = 0, last = 0;
  // The order matters: the padding choice needs a context that is already set up, and the final
  // call writes after the n bytes of the update. When decrypting with padding, the final call is
  // also where wrong padding is refused.
  if (EVP_CipherInit_ex(ctx.get(), EvpCipher(key.size()), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + n, &last) != 1)
    return std::nullopt;
  // Only now is the true length known: decrypting 32 bytes that end in one byte of padding gives
  // 16 + 15 = 31.
  out.resize(static_cast<std::size_t>(n + last));
  return out;
}

TEST(AesCbc, GivesTheCbcExamplesOfSp800_38aWithTheirPaddingBlock) {
  struct Case {
    const char* key;
    const char* cipher;
  };
  // The keys are 16, 24 and 32 bytes long. Each cipher text has 80 bytes, because the 64 bytes of
  // plain text fill four blocks exactly and the padding then takes a whole fifth one.
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e22229516"
       "3ff1caa1681fac09120eca307586e1a78cb82807230e1321d3fae00d18cc2012"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e0"
       "08b0e27988598881d920a9e64f5615cd612ccd79224b350935d45dd6a98f8176"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461"
       "b2eb05e2c39be9fcda6c19078c6a9d1b3f461796d6b0d6b2e0c2a72b4d80e644"},
  };
  const Bytes plain = Hex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52ef"
      "f69f2445df4f9b17ad2b417be66c3710");
  const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Bytes key = Hex(c.key);
    EXPECT_EQ(AesCbc::Encrypt(plain, key, iv), Hex(c.cipher));
    EXPECT_EQ(AesCbc::Decrypt(Hex(c.cipher), key, iv), plain);
  }
}

TEST(AesCbc, AgreesWithOpenSslsEvpCiphersAroundTheBlockEdges) {
  for (const std::size_t keyLength : {16u, 24u, 32u}) {
    const Bytes key = Counting(keyLength, 3, 7), iv = Counting(16, 200, -3);
    // Lengths 0 to 49 take in both sides of the edges at 16, 32 and 48. The empty text matters
    // too, since it still encrypts to one full block of padding.
    for (std::size_t length = 0; length <= 49; ++length) {
      SCOPED_TRACE(std::to_string(keyLength) + "-byte key, " + std::to_string(length) + " bytes");
      const Bytes plain = Counting(length, 11, 13);
      const Bytes cipher = AesCbc::Encrypt(plain, key, iv);
      // Evp returns an optional, so a refusal by OpenSSL compares unequal and fails the test.
      EXPECT_EQ(cipher, Evp(true, plain, key, iv));
      EXPECT_EQ(AesCbc::Decrypt(cipher, key, iv), plain);
    }
  }
}

// No expected outcome is written down per case: OpenSSL's own decryption decides, and ours has to
// match it.
TEST(AesCbc, RefusesTheFinalBlocksOpenSslRefusesAndOnlyThose) {
  const Bytes key = Counting(32, 1, 1), iv = Counting(16, 9, 5);
  // Final plaintext blocks, encrypted without padding, then decrypted with it.
  struct Case {
    const char* what;
    const char* lastBlock;
  };
  // The last byte gives the padding's length, which must be 1 to 16, and that many bytes at the
  // end must all hold the same value. So 00, 11 and ff are out of range, while an ending of 04 05
  // 04 04 claims four bytes and fails on the 05.
  const Case cases[] = {
      {"one byte of padding", "000102030405060708090a0b0c0d0e01"},
      {"a whole block of padding", "10101010101010101010101010101010"},
      {"fifteen bytes of padding", "000f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"},
      {"a last byte of zero", "0102030405060708090a0b0c0d0e0f00"},
      {"a last byte over the block", "11111111111111111111111111111111"},
      {"a last byte of 255", "ffffffffffffffffffffffffffffffff"},
      {"one padding byte unlike the rest", "00010203040506070809040404050404"},
      {"the first padding byte unlike the rest", "00010203040506070809050404040404"},
      {"one byte fewer than the padding claims", "00010203040506070809000404040404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ordinary first block goes ahead of the one under test, so a whole block of padding still
    // leaves 16 bytes to compare.
    Bytes plain = Counting(16, 40, 1);
    const Bytes last = Hex(c.lastBlock);
    plain.insert(plain.end(), last.begin(), last.end());
    // Without padding the input must be a whole number of blocks, as these 32 bytes are.
    const auto cipher = Evp(true, plain, key, iv, /*pad=*/false);
    // Stops here if encryption failed, because the next lines dereference the optional.
    ASSERT_TRUE(cipher);
    const auto reference = Evp(false, *cipher, key, iv);
    const auto ours = AesCbc::Decrypt(*cipher, key, iv);
    // Equal means that both refused, or that both accepted and gave the same bytes.
    EXPECT_EQ(ours, reference);
  }
}

}  // namespace
