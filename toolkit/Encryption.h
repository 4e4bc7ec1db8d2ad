#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {

// How a hash is rendered as text.
enum class HashStringFormat : int {
  HEXIT = 0,   // two lowercase hexadecimal digits per byte, no separator
  BASE64 = 1,  // standard Base64 with padding
};

// Symmetric encryption of bytes and text, and keyed hashes (HMAC) rendered
// as text, on OpenSSL.
//
// Ciphers: AES-CBC with PKCS#7 padding and a 16-byte IV; the key length
// (16, 24 or 32 bytes) picks AES-128, -192 or -256 (AesCbc, on OpenSSL's AES
// functions; Pbkdf2HmacSha1 on its SHA-1). Text operations take the
// text as UTF-16LE bytes, derive a 32-byte key (and, without an IV text, the
// IV) from the password's UTF-8 bytes with PBKDF2-HMAC-SHA1, the key salt
// and 1000 iterations, and carry the ciphertext as Base64. With the same
// password, salt and IV text a text always encrypts to the same Base64,
// which stored entry names rely on.
//
// Errors, all thrown:
// - engine::ArgumentError: a key, IV or IV text of the wrong length, data to
//   hash that is empty;
// - engine::NotSupportedError: an HMAC name outside HashAlgorithms;
// - CryptographicError: a ciphertext that is empty or not whole 16-byte
//   blocks, padding that fails (wrong password, key or IV, or damaged data);
// - FormatError: malformed Base64, text that is not UTF-8, decrypted bytes
//   that are not UTF-16LE text.
//
// Key derivation is cached: the output of the last PBKDF2 run is kept with
// its password and salt (one entry, wiped when replaced, when the salt
// changes, by ForgetDerivedKeys and at exit), so text operations repeated
// under one password and salt derive once. Results are the same either way.
//
// Any thread: the salt and the key cache are guarded, every computation
// works on its own OpenSSL context, and an HMAC keeps nothing between calls
// (PlainHmac).
class Encryption {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using KeySalt = std::array<std::uint8_t, 13>;

  static constexpr int KeyDerivationIterations = 1000;
  static constexpr int BlockSize = 16;

  // The salt of every text encryption and decryption, unless the process
  // sets another: from the environment variable DROPSHAFT_KEY_SALT (exactly
  // 26 hexadecimal digits, read at the first text operation) or from code
  // with SetKeySalt, which wins. Writing and reading must use the same salt.
  static constexpr KeySalt DEFAULT_KEY_SALT{0x3c, 0x91, 0x5e, 0x07, 0xd2, 0x48, 0xaf,
                                            0x16, 0x6b, 0xe3, 0x80, 0x2d, 0xf9};
  static constexpr const char* KeySaltEnvironmentVariable = "DROPSHAFT_KEY_SALT";

  Encryption() = delete;

  // `data` encrypted under `key` and `iv` (16 bytes); the output ends with
  // the padded final block, so it is 1 to 16 bytes longer than `data`.
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                       std::span<const std::uint8_t> iv);
  // The inverse of Encrypt, padding removed.
  static Bytes Decrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> Key,
                       std::span<const std::uint8_t> IV);

  // Base64 of the ciphertext of `plainText` (UTF-8 in, encrypted as
  // UTF-16LE). Without `iv` the IV comes from the password too; with it, the
  // IV is the UTF-16LE bytes of `iv`, which must be 8 code units.
  static std::string EncryptString(std::string_view plainText, std::string_view password,
                                   std::optional<std::string_view> iv = std::nullopt);
  // The text that EncryptString encrypted with the same password and `iv`,
  // as UTF-8.
  static std::string DecryptString(std::string_view encryptedText, std::string_view password,
                                   std::optional<std::string_view> iv = std::nullopt);

  // The HMAC of `data` under `key` with the named algorithm (see
  // HashAlgorithms), rendered per `stringFormat`. `data` must not be empty.
  static std::string HMACHash(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                              std::string_view hmacAlgorithm, HashStringFormat stringFormat);
  // The same over the UTF-16LE bytes of `key` and `data` (UTF-8 in).
  static std::string HMACHash(std::string_view key, std::string_view data, std::string_view hmacAlgorithm,
                              HashStringFormat returnType);

  // The salt that text operations use now. Never log it.
  static KeySalt CurrentKeySalt();
  // Replaces the salt for the rest of the process (the game's configuration
  // calls it at start-up). Throws engine::ArgumentError naming "salt" unless
  // it is 13 bytes.
  static void SetKeySalt(std::span<const std::uint8_t> salt);
  // Forgets a salt set from code and reads the environment again at the next
  // text operation. For tests and a process reset.
  static void ResetKeySalt();
  // Wipes the cached key material of the last derivation; the next text
  // operation derives again. Call it when a password is no longer in use.
  static void ForgetDerivedKeys();
  // How many PBKDF2 derivations the process has actually run (cache hits
  // excluded). Tests only.
  static std::uint64_t KeyDerivationsForTesting();
  // 26 hexadecimal digits (either case) as salt bytes; nothing for any
  // other text.
  static std::optional<KeySalt> ParseKeySalt(std::string_view hex);

 private:
  static std::string HashToString(std::span<const std::uint8_t> hash, HashStringFormat stringFormat);
};

}  // namespace Velmora
