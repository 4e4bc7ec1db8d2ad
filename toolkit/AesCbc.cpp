#include "toolkit/AesCbc.h"

// The AES key schedule and CBC functions are marked deprecated in OpenSSL 3
// in favour of EVP ciphers, whose first use reads the configuration and
// sets up every cipher of the provider; the functions themselves are kept.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace Velmora {
namespace {

// A key schedule and a working IV, wiped however the scope is left.
struct Schedule {
  AES_KEY key{};
  std::array<unsigned char, AesCbc::BlockSize> iv{};
  ~Schedule() {
    OPENSSL_cleanse(&key, sizeof key);
    OPENSSL_cleanse(iv.data(), iv.size());
  }
};

int Bits(std::span<const std::uint8_t> key) { return static_cast<int>(key.size() * 8); }

}  // namespace

std::vector<std::uint8_t> AesCbc::Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                          std::span<const std::uint8_t> iv) {
  Schedule s;
  AES_set_encrypt_key(key.data(), Bits(key), &s.key);
  std::copy_n(iv.begin(), BlockSize, s.iv.begin());
  if (data.size() > PTRDIFF_MAX - BlockSize) throw std::length_error("AesCbc::Encrypt: the data is too long");
  const std::size_t padding = BlockSize - data.size() % BlockSize;
  std::vector<std::uint8_t> padded(data.size() / BlockSize * BlockSize + BlockSize, static_cast<std::uint8_t>(padding));
  if (!data.empty()) std::memcpy(padded.data(), data.data(), data.size());
  std::vector<std::uint8_t> out(padded.size());
  AES_cbc_encrypt(padded.data(), out.data(), padded.size(), &s.key, s.iv.data(), AES_ENCRYPT);
  OPENSSL_cleanse(padded.data(), padded.size());
  return out;
}

std::optional<std::vector<std::uint8_t>> AesCbc::Decrypt(std::span<const std::uint8_t> data,
                                                         std::span<const std::uint8_t> key,
                                                         std::span<const std::uint8_t> iv) {
  Schedule s;
  AES_set_decrypt_key(key.data(), Bits(key), &s.key);
  std::copy_n(iv.begin(), BlockSize, s.iv.begin());
  std::vector<std::uint8_t> out(data.size());
  AES_cbc_encrypt(data.data(), out.data(), data.size(), &s.key, s.iv.data(), AES_DECRYPT);
  // PKCS#7, checked as OpenSSL checks it: a last byte from 1 to 16, and that
  // many bytes of that value. Every padding byte is looked at either way.
  const std::size_t padding = out.back();
  bool whole = padding >= 1 && padding <= BlockSize;
  if (whole) {
    for (std::size_t i = out.size() - padding; i < out.size(); ++i) whole &= out[i] == padding;
  }
  if (!whole) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  out.resize(out.size() - padding);
  return out;
}

}  // namespace Velmora
