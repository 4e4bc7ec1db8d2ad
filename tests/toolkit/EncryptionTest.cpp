#include "toolkit/Encryption.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Log.h"
#include "toolkit/CryptographicError.h"
#include "toolkit/FormatError.h"
#include "toolkit/HashAlgorithms.h"

namespace {

using Velmora::CryptographicError;
using Velmora::Encryption;
using Velmora::FormatError;
using Velmora::HashStringFormat;
using Bytes = Encryption::Bytes;

// Reference values, computed once outside this code base:
// - text encryption: key and IV from Python's
//     hashlib.pbkdf2_hmac('sha1', password.encode('utf-8'), salt, 1000, 48)
//   (key = bytes 0..31, IV = bytes 32..47, or iv.encode('utf-16-le')), then
//     openssl enc -aes-256-cbc -K <key hex> -iv <iv hex>
//   over text.encode('utf-16-le'), output in standard Base64;
// - byte encryption: openssl enc -aes-{128,192,256}-cbc -K <key> -iv <iv>;
// - HMACs: Python's hmac.new(key, data, hashlib.<digest>), string forms over
//   the UTF-16LE encodings of key and data.
// The salt is DEFAULT_KEY_SALT, 3c915e07d248af166be3802df9, unless noted.

Bytes Hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Holds the process salt at the built-in default and restores the
// environment variable that salt tests change.
class EncryptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv(Encryption::KeySaltEnvironmentVariable)) savedEnv_ = v;
    Encryption::SetKeySalt(Encryption::DEFAULT_KEY_SALT);
  }
  void TearDown() override {
    if (savedEnv_) {
      setenv(Encryption::KeySaltEnvironmentVariable, savedEnv_->c_str(), 1);
    } else {
      unsetenv(Encryption::KeySaltEnvironmentVariable);
    }
    Encryption::SetKeySalt(Encryption::DEFAULT_KEY_SALT);
  }

 private:
  std::optional<std::string> savedEnv_;
};

// ---- Byte encryption ----

TEST_F(EncryptionTest, EncryptMatchesOpensslForEachKeyLength) {
  struct Case {
    std::size_t keyLength;
    const char* cipherHex;
  };
  const Case cases[] = {
      {16, "6f40de04ce96f3426280fc4c87d9209a4fdeff886af13e3cb1bf215f5223c75e"},
      {24, "08a953a6e082502c67e268241382b075bb15eabf2d1b269d3e5b85e057ace8c7"},
      {32, "925c81ee81fae7d66040fade89896324d5e56344eb8bc837ba31a773eeb145d4"},
  };
  const Bytes data = Ascii("The quick brown fox");
  Bytes iv;
  for (int i = 15; i >= 0; --i) iv.push_back(static_cast<std::uint8_t>(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyLength);
    Bytes key;
    for (std::size_t i = 0; i < c.keyLength; ++i) key.push_back(static_cast<std::uint8_t>(i));
    const Bytes cipher = Encryption::Encrypt(data, key, iv);
    EXPECT_EQ(cipher, Hex(c.cipherHex));
    EXPECT_EQ(Encryption::Decrypt(cipher, key, iv), data);
  }
}

TEST_F(EncryptionTest, EmptyDataEncryptsToOnePaddingBlock) {
  Bytes key(16), iv(16);
  for (int i = 0; i < 16; ++i) {
    key[i] = static_cast<std::uint8_t>(i);
    iv[i] = static_cast<std::uint8_t>(15 - i);
  }
  const Bytes cipher = Encryption::Encrypt({}, key, iv);
  EXPECT_EQ(cipher, Hex("efddc425a6fa0c5f25e444092eb0f503"));
  EXPECT_TRUE(Encryption::Decrypt(cipher, key, iv).empty());
}

TEST_F(EncryptionTest, KeyAndIvLengthsAreCheckedByName) {
  const Bytes data = Ascii("x");
  for (const std::size_t keyLength : {0u, 15u, 20u, 33u}) {
    try {
      Encryption::Encrypt(data, Bytes(keyLength), Bytes(16));
      ADD_FAILURE() << "key length " << keyLength << " was accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_EQ(e.ParamName(), "key");
    }
  }
  for (const std::size_t ivLength : {0u, 15u, 17u}) {
    try {
      Encryption::Decrypt(Bytes(16), Bytes(32), Bytes(ivLength));
      ADD_FAILURE() << "iv length " << ivLength << " was accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_EQ(e.ParamName(), "iv");
    }
  }
}

TEST_F(EncryptionTest, DecryptRefusesPartialBlocksAndBadPadding) {
  const Bytes key(16, 7), iv(16, 9);
  const Bytes cipher = Encryption::Encrypt(Ascii("sixteen bytes!!!"), key, iv);
  ASSERT_EQ(cipher.size(), 32u);

  EXPECT_THROW(Encryption::Decrypt({}, key, iv), CryptographicError);
  EXPECT_THROW(Encryption::Decrypt(Bytes(cipher.begin(), cipher.end() - 1), key, iv), CryptographicError);
  EXPECT_THROW(Encryption::Decrypt(Bytes(cipher.begin(), cipher.begin() + 10), key, iv), CryptographicError);

  // Another key: the final block's padding does not check out.
  EXPECT_THROW(Encryption::Decrypt(cipher, Bytes(16, 8), iv), CryptographicError);
  // A flipped bit in the last block damages the padding too.
  Bytes damaged = cipher;
  damaged.back() ^= 0x01;
  EXPECT_THROW(Encryption::Decrypt(damaged, key, iv), CryptographicError);
}

// ---- Text encryption ----

struct TextCase {
  const char* text;
  const char* password;
  std::optional<std::string_view> iv;
  const char* base64;
};

const TextCase kTextCases[] = {
    {"Hello", "correct horse", std::nullopt, "YhZNHQm8VmHAzSR/BdS21w=="},
    {"12345678", "correct horse", std::nullopt, "gQlLVGeSrlqEQP5DbfSY7bdddtRBX7YqjwnG7xvPOXw="},
    {"Grüße ✓", "pässwörd", std::nullopt, "o7pV8LESME1FIPXCnx8kUg=="},
    {"Grüße ✓ 🎉", "correct horse", "ivText01", "CFzpG2Kdf6KiqHEYlGGWeW4nd8qmpyz8UUnqL3tSfdQ="},
    {"score", "0123456789abcd", std::nullopt, "mLWVWvwNmO1gzmm5csyoSA=="},
    {"", "correct horse", std::nullopt, "+uV1cPtagedIdR7LCbsOzw=="},
};

TEST_F(EncryptionTest, EncryptStringMatchesReferenceAndDecryptsBack) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Encryption::EncryptString(c.text, c.password, c.iv), c.base64);
    EXPECT_EQ(Encryption::DecryptString(c.base64, c.password, c.iv), c.text);
  }
}

TEST_F(EncryptionTest, CiphertextLengthFollowsUtf16CodeUnits) {
  // 5 code units = 10 bytes: one block, 24 Base64 characters; 8 code units =
  // 16 bytes: a whole padding block more, 44 characters. A character outside
  // the basic plane counts as two code units.
  EXPECT_EQ(Encryption::EncryptString("Hello", "pw").size(), 24u);
  EXPECT_EQ(Encryption::EncryptString("12345678", "pw").size(), 44u);
  EXPECT_EQ(Encryption::EncryptString("1234567", "pw").size(), 24u);
  EXPECT_EQ(Encryption::EncryptString("123456🎉", "pw").size(), 44u);
}

TEST_F(EncryptionTest, EncryptStringIsDeterministicPerPasswordAndIv) {
  const std::string a = Encryption::EncryptString("Grüße ✓", "secret");
  EXPECT_EQ(Encryption::EncryptString("Grüße ✓", "secret"), a);
  EXPECT_NE(Encryption::EncryptString("Grüße ✓", "Secret"), a);
  EXPECT_NE(Encryption::EncryptString("Grüße ✓", "secret", "ivText01"), a);
}

TEST_F(EncryptionTest, IvTextMustBeEightCodeUnits) {
  for (const char* iv : {"", "ivText0", "ivText012", "ivTextü"}) {
    SCOPED_TRACE(iv);
    try {
      Encryption::EncryptString("Hello", "pw", iv);
      ADD_FAILURE() << "accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_EQ(e.ParamName(), "iv");
    }
    EXPECT_THROW(Encryption::DecryptString("YhZNHQm8VmHAzSR/BdS21w==", "pw", iv), engine::ArgumentError);
  }
  // Eight code units of which some are not ASCII are fine.
  const std::string cipher = Encryption::EncryptString("Hello", "pw", "ivTextüß");
  EXPECT_EQ(Encryption::DecryptString(cipher, "pw", "ivTextüß"), "Hello");
}

TEST_F(EncryptionTest, DecryptStringReportsBadInputAsErrors) {
  // Malformed Base64.
  for (const char* text : {"abc", "YhZNHQm8VmHAzSR/BdS21w=", "YhZNHQm8VmHAzSR/BdS2 w==", "YhZN=Qm8VmHAzSR/BdS21w==",
                           "YhZNHQm8VmHAzSR/BdS21w==\n", "====", "!!!!"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Encryption::DecryptString(text, "correct horse"), FormatError);
  }
  // Well-formed Base64 of 10 bytes: not a whole block. And of nothing at all.
  EXPECT_THROW(Encryption::DecryptString("AAECAwQFBgcICQ==", "correct horse"), CryptographicError);
  EXPECT_THROW(Encryption::DecryptString("", "correct horse"), CryptographicError);
  // Wrong passwords: the padding fails (checked against openssl enc -d too).
  EXPECT_THROW(Encryption::DecryptString("YhZNHQm8VmHAzSR/BdS21w==", "wrong horse"), CryptographicError);
  EXPECT_THROW(Encryption::DecryptString("gQlLVGeSrlqEQP5DbfSY7bdddtRBX7YqjwnG7xvPOXw=", "Correct horse"),
               CryptographicError);
  // The right key, but what was encrypted is not UTF-16LE text: 3 bytes
  // "abc", and the lone surrogate D800 (both made with openssl enc under the
  // "correct horse" key and IV).
  EXPECT_THROW(Encryption::DecryptString("3+A/vjq1G7cR4lXStIJRFA==", "correct horse"), FormatError);
  EXPECT_THROW(Encryption::DecryptString("3uZn7UkbubPDcUzcrexeuQ==", "correct horse"), FormatError);
}

TEST_F(EncryptionTest, TextThatIsNotUtf8IsRefused) {
  EXPECT_THROW(Encryption::EncryptString("\xff\xfe", "pw"), FormatError);
  EXPECT_THROW(Encryption::HMACHash("key", "\xc3", "HMACSHA256", HashStringFormat::HEXIT), FormatError);
}

// ---- Key salt ----

TEST_F(EncryptionTest, SaltFromCodeIsUsed) {
  // Reference for the salt 00112233445566778899aabbcc, made as above.
  Encryption::SetKeySalt(Hex("00112233445566778899aabbcc"));
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "kXquJoSIZal8l8I8bKOrkQ==");
  EXPECT_THROW(Encryption::SetKeySalt(Bytes(12)), engine::ArgumentError);
  EXPECT_THROW(Encryption::SetKeySalt(Bytes(14)), engine::ArgumentError);
}

TEST_F(EncryptionTest, SaltFromEnvironmentIsUsedWhenWellFormed) {
  engine::LogCapture log;
  setenv(Encryption::KeySaltEnvironmentVariable, "00112233445566778899AABBCC", 1);
  Encryption::ResetKeySalt();
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "kXquJoSIZal8l8I8bKOrkQ==");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EncryptionTest, MalformedSaltInEnvironmentFallsBackWithOneErrorLine) {
  for (const char* value : {"", "00112233445566778899aabbc", "00112233445566778899aabbccd",
                            "00112233445566778899aabbcg", "0x112233445566778899aabbcc"}) {
    SCOPED_TRACE(value);
    engine::LogCapture log;
    setenv(Encryption::KeySaltEnvironmentVariable, value, 1);
    Encryption::ResetKeySalt();
    EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
    EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("DROPSHAFT_KEY_SALT"), std::string::npos);
    if (*value != '\0') {
      EXPECT_EQ(errors[0].find(value), std::string::npos) << "the value was logged";
    }
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST_F(EncryptionTest, NoSaltInEnvironmentMeansTheDefaultSilently) {
  engine::LogCapture log;
  unsetenv(Encryption::KeySaltEnvironmentVariable);
  Encryption::ResetKeySalt();
  EXPECT_EQ(Encryption::CurrentKeySalt(), Encryption::DEFAULT_KEY_SALT);
  EXPECT_TRUE(log.Lines().empty());
}

// ---- Key derivation cache ----

// Every reference case, first with nothing cached, then again with its key
// cached, then in an order where the case before it derived under another
// password or IV mode: the output is the reference each time, and only
// derivations that had to happen did.
TEST_F(EncryptionTest, CachedKeysGiveTheSameResultsAsFreshOnes) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    Encryption::ForgetDerivedKeys();
    const auto before = Encryption::KeyDerivationsForTesting();
    EXPECT_EQ(Encryption::EncryptString(c.text, c.password, c.iv), c.base64);
    EXPECT_EQ(Encryption::KeyDerivationsForTesting(), before + 1);
    EXPECT_EQ(Encryption::EncryptString(c.text, c.password, c.iv), c.base64);
    EXPECT_EQ(Encryption::DecryptString(c.base64, c.password, c.iv), c.text);
    EXPECT_EQ(Encryption::KeyDerivationsForTesting(), before + 1) << "a repeat derived again";
  }
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Encryption::DecryptString(c.base64, c.password, c.iv), c.text);
  }
}

TEST_F(EncryptionTest, KeyCacheMissesOnAnotherPasswordOrSalt) {
  Encryption::ForgetDerivedKeys();
  const auto start = Encryption::KeyDerivationsForTesting();
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
  // A password that differs in case only, or by a trailing character.
  EXPECT_NE(Encryption::EncryptString("Hello", "Correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
  EXPECT_NE(Encryption::EncryptString("Hello", "correct horse "), "YhZNHQm8VmHAzSR/BdS21w==");
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), start + 3);
  // Only the last key is kept.
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), start + 4);

  // Another salt, from code: the cached key of the old one must not be used.
  Encryption::SetKeySalt(Hex("00112233445566778899aabbcc"));
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "kXquJoSIZal8l8I8bKOrkQ==");
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), start + 5);
  // And from the environment, after a reset.
  setenv(Encryption::KeySaltEnvironmentVariable, "3C915E07D248AF166BE3802DF9", 1);
  Encryption::ResetKeySalt();
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), start + 6);
}

TEST_F(EncryptionTest, KeyCacheServesTheIvTextModeFromTheFullDerivation) {
  // Without an IV text PBKDF2 gives key and IV (48 bytes); with one, only the
  // key (32), which is the same leading bytes. The other way round must
  // derive again, since the IV was never derived.
  Encryption::ForgetDerivedKeys();
  const auto start = Encryption::KeyDerivationsForTesting();
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
  EXPECT_EQ(Encryption::EncryptString("Grüße ✓ 🎉", "correct horse", "ivText01"),
            "CFzpG2Kdf6KiqHEYlGGWeW4nd8qmpyz8UUnqL3tSfdQ=");
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), start + 1);

  Encryption::ForgetDerivedKeys();
  EXPECT_EQ(Encryption::EncryptString("Grüße ✓ 🎉", "correct horse", "ivText01"),
            "CFzpG2Kdf6KiqHEYlGGWeW4nd8qmpyz8UUnqL3tSfdQ=");
  EXPECT_EQ(Encryption::EncryptString("Hello", "correct horse"), "YhZNHQm8VmHAzSR/BdS21w==");
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), start + 3);
}

TEST_F(EncryptionTest, ConcurrentTextOperationsAgreeWithTheReference) {
  // Threads with two passwords replace each other's cached key all the time;
  // every result must still be the reference.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 20; ++i) {
        const bool first = (t + i) % 2 == 0;
        const std::string got = first ? Encryption::EncryptString("Hello", "correct horse")
                                      : Encryption::EncryptString("Grüße ✓", "pässwörd");
        if (got != (first ? "YhZNHQm8VmHAzSR/BdS21w==" : "o7pV8LESME1FIPXCnx8kUg==")) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---- HMAC ----

TEST_F(EncryptionTest, HmacStringFormMatchesReference) {
  struct Case {
    const char* key;
    const char* data;
    HashStringFormat format;
    const char* expected;
  };
  const Case cases[] = {
      {"0123456789abcd", "12", HashStringFormat::HEXIT,
       "e33d407035199aaeac226c8609c444d40cb00a417e54fdbd183476af367b7ed2"},
      {"0123456789abcd", "12", HashStringFormat::BASE64, "4z1AcDUZmq6sImyGCcRE1AywCkF+VP29GDR2rzZ7ftI="},
      {"schlüssel", "Grüße ✓", HashStringFormat::HEXIT,
       "996f0b4204d4d93bca626ef57854236a2653fc28834d03216b913da4809d5d67"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(Encryption::HMACHash(c.key, c.data, "HMACSHA256", c.format), c.expected);
  }
}

TEST_F(EncryptionTest, HmacSha256RendersAs64HexOr44Base64Characters) {
  const std::string hex = Encryption::HMACHash("k", "d", "HMACSHA256", HashStringFormat::HEXIT);
  EXPECT_EQ(hex.size(), 64u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Encryption::HMACHash("k", "d", "HMACSHA256", HashStringFormat::BASE64).size(), 44u);
}

TEST_F(EncryptionTest, HmacByteFormCoversEveryAcceptedAlgorithm) {
  struct Case {
    std::string_view name;
    const char* hex;
  };
  const Case cases[] = {
      {Velmora::HashAlgorithms::HMACSHA1, "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9"},
      {Velmora::HashAlgorithms::HMACSHA256, "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"},
      {Velmora::HashAlgorithms::HMACSHA384,
       "d7f4727e2c0b39ae0f1e40cc96f60242d5b7801841cea6fc592c5d3e1ae50700582a96cf35e1e554995fe4e03381c237"},
      {Velmora::HashAlgorithms::HMACSHA512,
       "b42af09057bac1e2d41708e48a902e09b5ff7f12ab428a4fe86653c73dd248fb82f948a549f7b791a5b41915ee4d1ec3935357e4e"
       "2317250d0372afa2ebeeb3a"},
      {Velmora::HashAlgorithms::HMACMD5, "80070713463e7749b90c2dc24911e275"},
  };
  const Bytes data = Ascii("The quick brown fox jumps over the lazy dog");
  for (int round = 0; round < 2; ++round) {  // the second round runs on cached engines
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Encryption::HMACHash(Ascii("key"), data, c.name, HashStringFormat::HEXIT), c.hex);
    }
  }
}

TEST_F(EncryptionTest, AKeyLongerThanTheDigestsBlockIsHashedFirst) {
  // RFC 2202's and RFC 4231's sixth cases (checked with Python's hmac), and
  // keys of exactly one block and one byte more, which Python's hmac gave.
  struct Case {
    std::string_view name;
    std::size_t keyBytes;
    std::uint8_t keyByte;
    const char* data;
    const char* hex;
  };
  const char* hashKeyFirst = "Test Using Larger Than Block-Size Key - Hash Key First";
  const Case cases[] = {
      {Velmora::HashAlgorithms::HMACMD5, 80, 0xaa, hashKeyFirst, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {Velmora::HashAlgorithms::HMACSHA1, 80, 0xaa, hashKeyFirst, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {Velmora::HashAlgorithms::HMACSHA256, 131, 0xaa, hashKeyFirst,
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {Velmora::HashAlgorithms::HMACSHA384, 131, 0xaa, hashKeyFirst,
       "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
      {Velmora::HashAlgorithms::HMACSHA512, 131, 0xaa, hashKeyFirst,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8"
       "b915a985d786598"},
      {Velmora::HashAlgorithms::HMACSHA256, 64, 0x0b, "Hi There",
       "21cd586aeca0579d99a1c938127c92525a371f807bc5ba6eb78bc825bd4f2be3"},
      {Velmora::HashAlgorithms::HMACSHA256, 65, 0x0b, "Hi There",
       "727b82fba264393c5d67fd6d6ad783e9019a1fa6a857fccb70f5852f04be5d5d"},
      {Velmora::HashAlgorithms::HMACSHA512, 128, 0x0b, "Hi There",
       "e0853e8ef09d70a6ae8431a46c5c87590e12ad57f6ab11504a15bf500b431c112501952fe1fdcdc6464e3b16d26a070252abd243a0efafb5cd"
       "46fc11c6934658"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.keyBytes));
    EXPECT_EQ(Encryption::HMACHash(Bytes(c.keyBytes, c.keyByte), Ascii(c.data), c.name, HashStringFormat::HEXIT), c.hex);
  }
}

TEST_F(EncryptionTest, EmptyKeyIsAKeyOfItsOwn) {
  // A cached engine keyed before must not keep the previous key.
  Encryption::HMACHash(Ascii("key"), Ascii("abc"), "HMACSHA256", HashStringFormat::HEXIT);
  EXPECT_EQ(Encryption::HMACHash(Bytes{}, Ascii("abc"), "HMACSHA256", HashStringFormat::HEXIT),
            "fd7adb152c05ef80dccf50a1fa4c05d5a3ec6da95575fc312ae7c5d091836351");
}

TEST_F(EncryptionTest, EmptyDataIsRefusedWithItsMessageWhateverTheKey) {
  for (const char* key : {"", "0123456789abcd"}) {
    try {
      Encryption::HMACHash(key, "", "HMACSHA256", HashStringFormat::HEXIT);
      ADD_FAILURE() << "accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Data string cannot be null or empty.");
    }
    try {
      Encryption::HMACHash(Ascii(key), Bytes{}, "HMACSHA256", HashStringFormat::HEXIT);
      ADD_FAILURE() << "accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Data cannot be null or empty.");
    }
  }
  // The data check comes before the algorithm lookup.
  EXPECT_THROW(Encryption::HMACHash("k", "", "NoSuchHash", HashStringFormat::HEXIT), engine::ArgumentError);
}

TEST_F(EncryptionTest, UnknownAlgorithmIsNotSupportedAndLeavesOthersWorking) {
  for (const char* name : {"SHA256", "hmacsha256", "HMACSHA3", ""}) {
    SCOPED_TRACE(name);
    for (int attempt = 0; attempt < 2; ++attempt) {  // nothing was cached by the first
      try {
        Encryption::HMACHash("k", "d", name, HashStringFormat::HEXIT);
        ADD_FAILURE() << "accepted";
      } catch (const engine::NotSupportedError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "'" + std::string(name) +
                      "' hash algorithm not supported! All supported algorithms can be found in HashAlgorithms "
                      "class. Also please make sure that usual hash algorithms and HMAC algorithms used correctly.");
      }
    }
  }
  EXPECT_EQ(Encryption::HMACHash("0123456789abcd", "12", "HMACSHA256", HashStringFormat::HEXIT),
            "e33d407035199aaeac226c8609c444d40cb00a417e54fdbd183476af367b7ed2");
}

}  // namespace
