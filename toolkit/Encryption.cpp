#include "toolkit/Encryption.h"

#include <openssl/crypto.h>
#include <utf8.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Log.h"
#include "toolkit/AesCbc.h"
#include "toolkit/Base64.h"
#include "toolkit/CryptographicError.h"
#include "toolkit/FormatError.h"
#include "toolkit/HashAlgorithms.h"
#include "toolkit/Pbkdf2HmacSha1.h"
#include "toolkit/PlainHmac.h"
#include "toolkit/Wiped.h"

namespace Velmora {
namespace {

// Wipes key material and plaintext when it goes out of scope, thrown through
// or not.
class Wipe {
 public:
  explicit Wipe(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
  ~Wipe() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  Wipe(const Wipe&) = delete;
  Wipe& operator=(const Wipe&) = delete;

 private:
  std::span<std::uint8_t> bytes_;
};

Encryption::Bytes RunCipher(bool encrypt, std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                            std::span<const std::uint8_t> iv) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    throw engine::ArgumentError("The key must be 16, 24 or 32 bytes long.", "key");
  if (iv.size() != Encryption::BlockSize) throw engine::ArgumentError("The IV must be 16 bytes long.", "iv");
  if (data.size() > static_cast<std::size_t>(INT_MAX - 2 * Encryption::BlockSize))
    throw engine::ArgumentError("The data is too long for one cipher pass.", "data");
  if (encrypt) return AesCbc::Encrypt(data, key, iv);
  if (data.empty() || data.size() % Encryption::BlockSize != 0)
    throw CryptographicError("The ciphertext is not a whole, non-zero number of 16-byte blocks.");
  // Whatever plaintext came out before the padding check failed is garbage
  // from a wrong key; it is neither handed back nor left in memory.
  auto plain = AesCbc::Decrypt(data, key, iv);
  if (!plain)
    throw CryptographicError(
        "Decryption failed: the padding is invalid (wrong password, key or IV, or damaged data).");
  return std::move(*plain);
}

Encryption::Bytes Utf16LE(std::string_view utf8Text) {
  std::u16string units;
  try {
    utf8::utf8to16(utf8Text.begin(), utf8Text.end(), std::back_inserter(units));
  } catch (const utf8::exception&) {
    throw FormatError("The text is not valid UTF-8.");
  }
  Encryption::Bytes bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

std::string FromUtf16LE(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) throw FormatError("The decrypted bytes are not UTF-16LE text (odd byte count).");
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  std::string text;
  try {
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(text));
  } catch (const utf8::exception&) {
    throw FormatError("The decrypted bytes are not UTF-16LE text (a lone surrogate).");
  }
  return text;
}

// ---- The key salt ----

struct SaltState {
  std::mutex mutex;
  bool resolved = false;
  Encryption::KeySalt salt = Encryption::DEFAULT_KEY_SALT;
};

SaltState& Salt() {
  static SaltState state;
  return state;
}

// Caller holds the salt's lock. The value itself is never logged.
void ResolveSaltFromEnvironment(SaltState& state) {
  state.salt = Encryption::DEFAULT_KEY_SALT;
  state.resolved = true;
  const char* text = std::getenv(Encryption::KeySaltEnvironmentVariable);
  if (text == nullptr) return;
  if (const auto parsed = Encryption::ParseKeySalt(text)) {
    state.salt = *parsed;
  } else {
    engine::Log::Error(std::string(Encryption::KeySaltEnvironmentVariable) +
                       " is not exactly 26 hexadecimal digits; the built-in key salt is used instead.");
  }
}

// ---- Key and IV derivation ----

// The last derived key material, so that repeated text operations under one
// password and salt (the score store derives the same key four times per
// load) pay for PBKDF2 once. One entry only: a new password or salt replaces
// it, and the old password copy and key bytes are wiped first. The cached
// bytes are exactly PBKDF2's output, so a hit returns what a fresh
// derivation would. Nothing here is ever logged.
class DerivationCache {
 public:
  ~DerivationCache() { Clear(); }

  // Copies the cached output into `out` when the password and salt match and
  // at least `length` bytes were derived (PBKDF2's leading bytes do not
  // depend on the length asked for); false otherwise.
  bool Find(std::string_view password, const Encryption::KeySalt& salt, int length, std::span<std::uint8_t> out) {
    std::lock_guard lock(mutex_);
    if (!valid_ || length_ < length || salt_ != salt || password_.size() != password.size()) return false;
    if (!password.empty() && CRYPTO_memcmp(password_.data(), password.data(), password.size()) != 0) return false;
    std::copy_n(stream_.begin(), static_cast<std::size_t>(length), out.begin());
    return true;
  }

  void Store(std::string_view password, const Encryption::KeySalt& salt, int length,
             std::span<const std::uint8_t> derived) {
    std::lock_guard lock(mutex_);
    ClearLocked();
    password_.assign(password.begin(), password.end());
    salt_ = salt;
    length_ = length;
    std::copy_n(derived.begin(), static_cast<std::size_t>(length), stream_.begin());
    valid_ = true;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    ClearLocked();
  }

  std::uint64_t Count() const { return derivations_.load(); }
  void CountDerivation() { ++derivations_; }

 private:
  void ClearLocked() {
    if (!password_.empty()) OPENSSL_cleanse(password_.data(), password_.size());
    password_.clear();
    password_.shrink_to_fit();
    OPENSSL_cleanse(stream_.data(), stream_.size());
    valid_ = false;
  }

  std::mutex mutex_;
  bool valid_ = false;
  std::vector<char> password_;
  Encryption::KeySalt salt_{};
  int length_ = 0;
  std::array<std::uint8_t, 48> stream_{};
  std::atomic<std::uint64_t> derivations_{0};
};

DerivationCache& Derivations() {
  static DerivationCache cache;
  return cache;
}

// Key (first 32 bytes) and IV (next 16) as one PBKDF2 output; wiped on
// destruction.
class DerivedKey {
 public:
  DerivedKey(std::string_view password, std::optional<std::string_view> ivText) : wipe_(stream_) {
    // The IV text is checked before the costly derivation.
    if (ivText) {
      const Encryption::Bytes ivBytes = Utf16LE(*ivText);
      if (ivBytes.size() != Encryption::BlockSize)
        throw engine::ArgumentError("The IV text must be 8 UTF-16 code units (16 bytes).", "iv");
      std::copy(ivBytes.begin(), ivBytes.end(), stream_.begin() + 32);
    }
    if (password.size() > static_cast<std::size_t>(INT_MAX))
      throw engine::ArgumentError("The password is too long.", "password");
    const Encryption::KeySalt salt = Encryption::CurrentKeySalt();
    // With an IV text only the key is derived; PBKDF2's first 32 bytes do
    // not depend on how many follow. The IV text itself is copied, never
    // derived, so it takes no part in the cache's key.
    const int length = ivText ? 32 : 48;
    DerivationCache& cache = Derivations();
    const std::span<std::uint8_t> derived = std::span(stream_).first(static_cast<std::size_t>(length));
    if (cache.Find(password, salt, length, derived)) return;
    cache.CountDerivation();
    Pbkdf2HmacSha1(std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), salt,
                   Encryption::KeyDerivationIterations, derived);
    cache.Store(password, salt, length, derived);
  }

  std::span<const std::uint8_t> Key() const { return std::span(stream_).first(32); }
  std::span<const std::uint8_t> Iv() const { return std::span(stream_).subspan(32, 16); }

 private:
  std::array<std::uint8_t, 48> stream_{};
  Wipe wipe_;
};

// ---- HMAC ----

[[noreturn]] void ThrowNotSupported(std::string_view name) {
  std::string message = "'";
  message.append(name);
  message.append(
      "' hash algorithm not supported! All supported algorithms can be found in HashAlgorithms class. Also please "
      "make sure that usual hash algorithms and HMAC algorithms used correctly.");
  throw engine::NotSupportedError(message);
}

// The digest an accepted HMAC name is over.
HmacDigest DigestOf(std::string_view name) {
  for (const auto& [known, digest] : HashAlgorithms::Hmac)
    if (known == name) return digest;
  ThrowNotSupported(name);
}

}  // namespace

Encryption::Bytes Encryption::Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv) {
  return RunCipher(true, data, key, iv);
}

Encryption::Bytes Encryption::Decrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> Key,
                                      std::span<const std::uint8_t> IV) {
  return RunCipher(false, data, Key, IV);
}

std::string Encryption::EncryptString(std::string_view plainText, std::string_view password,
                                      std::optional<std::string_view> iv) {
  Bytes plain = Utf16LE(plainText);
  const Wipe wipePlain(plain);
  const DerivedKey derived(password, iv);
  return Base64::Encode(Encrypt(plain, derived.Key(), derived.Iv()));
}

std::string Encryption::DecryptString(std::string_view encryptedText, std::string_view password,
                                      std::optional<std::string_view> iv) {
  const Bytes cipherText = Base64::Decode(encryptedText);
  const DerivedKey derived(password, iv);
  Bytes plain = Decrypt(cipherText, derived.Key(), derived.Iv());
  const Wipe wipePlain(plain);
  return FromUtf16LE(plain);
}

std::string Encryption::HMACHash(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                                 std::string_view hmacAlgorithm, HashStringFormat stringFormat) {
  if (data.empty()) throw engine::ArgumentError("Data cannot be null or empty.", "data");
  const HmacDigest digest = DigestOf(hmacAlgorithm);
  Wiped<std::array<std::uint8_t, MaxHmacBytes>> hash;
  const std::size_t length = PlainHmac(digest, key, data, hash.value);
  return HashToString(std::span(hash.value).first(length), stringFormat);
}

std::string Encryption::HMACHash(std::string_view key, std::string_view data, std::string_view hmacAlgorithm,
                                 HashStringFormat returnType) {
  if (data.empty()) throw engine::ArgumentError("Data string cannot be null or empty.", "data");
  Bytes keyBytes = Utf16LE(key);
  const Wipe wipeKey(keyBytes);
  return HMACHash(keyBytes, Utf16LE(data), hmacAlgorithm, returnType);
}

std::string Encryption::HashToString(std::span<const std::uint8_t> hash, HashStringFormat stringFormat) {
  if (stringFormat != HashStringFormat::HEXIT) return Base64::Encode(hash);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(hash.size() * 2);
  for (const std::uint8_t b : hash) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0x0F]);
  }
  return text;
}

Encryption::KeySalt Encryption::CurrentKeySalt() {
  SaltState& state = Salt();
  std::lock_guard lock(state.mutex);
  if (!state.resolved) ResolveSaltFromEnvironment(state);
  return state.salt;
}

void Encryption::SetKeySalt(std::span<const std::uint8_t> salt) {
  if (salt.size() != KeySalt{}.size()) throw engine::ArgumentError("The key salt must be 13 bytes long.", "salt");
  SaltState& state = Salt();
  std::lock_guard lock(state.mutex);
  std::copy(salt.begin(), salt.end(), state.salt.begin());
  state.resolved = true;
  // Keys derived under the old salt are of no further use; do not keep them.
  Derivations().Clear();
}

void Encryption::ResetKeySalt() {
  SaltState& state = Salt();
  std::lock_guard lock(state.mutex);
  state.salt = DEFAULT_KEY_SALT;
  state.resolved = false;
  Derivations().Clear();
}

void Encryption::ForgetDerivedKeys() { Derivations().Clear(); }

std::uint64_t Encryption::KeyDerivationsForTesting() { return Derivations().Count(); }

std::optional<Encryption::KeySalt> Encryption::ParseKeySalt(std::string_view hex) {
  KeySalt salt{};
  if (hex.size() != salt.size() * 2) return std::nullopt;
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < salt.size(); ++i) {
    const int hi = nibble(hex[2 * i]);
    const int lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    salt[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return salt;
}

}  // namespace Velmora
