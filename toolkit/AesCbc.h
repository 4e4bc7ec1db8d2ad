#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Velmora {

// AES in CBC mode with PKCS#7 padding, on OpenSSL's AES key schedule and
// CBC functions: the same bytes as OpenSSL's EVP AES-CBC ciphers, without
// what the first use of an EVP cipher costs (OpenSSL's configuration file
// read, and every cipher of its provider made ready: about 1.4 ms, which
// was most of a start to the menu's first frame, the one that shows the
// decrypted best score). Key schedules and intermediate blocks are wiped
// before these return.
//
// The caller checks the lengths (Encryption does, with its own errors): a
// key of 16, 24 or 32 bytes (AES-128, -192, -256), an IV of 16 bytes, and
// for Decrypt a ciphertext of one or more whole 16-byte blocks.
class AesCbc {
 public:
  static constexpr std::size_t BlockSize = 16;

  AesCbc() = delete;

  // `data` padded (1 to 16 bytes, each the padding's length) and encrypted.
  // Throws std::length_error for data within a block of PTRDIFF_MAX.
  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                           std::span<const std::uint8_t> iv);
  // The plaintext with its padding removed; nothing when the padding does
  // not check out (a wrong key or IV, or damaged data), as OpenSSL's EVP
  // decryption refuses it.
  static std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> data,
                                                          std::span<const std::uint8_t> key,
                                                          std::span<const std::uint8_t> iv);
};

}  // namespace Velmora
