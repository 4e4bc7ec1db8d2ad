/*
 * Wraps OpenSSL's random generator, SHA-256 and constant-time comparison for bytes held in
 * strings, and turns such bytes into text. Tokens are random bytes passed through the base64url
 * encoder. Digests come out as 32 raw bytes, so they need Hex or Base64Url before they can stand
 * in text.
 */
#include "server/core/Secrets.h"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace server {

std::string Secrets::RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("the random generator failed");
  return bytes;
}

std::string Secrets::RandomToken(std::size_t bytes) { return Base64Url(RandomBytes(bytes)); }

std::string Secrets::Sha256(std::string_view data) {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
         reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

std::string Secrets::HashSecret(std::string_view salt, std::string_view secret) {
  std::string material;
  // Reserved in full so that appending never moves the buffer and leaves a copy of the secret
  // behind in freed memory.
  material.reserve(salt.size() + secret.size());
  material.append(salt);
  material.append(secret);
  std::string digest = Sha256(material);
  OPENSSL_cleanse(material.data(), material.size());
  return digest;
}

bool Secrets::Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Secrets::Base64Url(std::string_view bytes) {
  // EVP_EncodeBlock writes padding and a closing zero byte, hence the extra one: 32 bytes need 44
  // characters plus that byte, and 43 remain once the "=" is gone.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return out;
}

std::string Secrets::Hex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(Digits[c >> 4u]);
    out.push_back(Digits[c & 15u]);
  }
  return out;
}

}  // namespace server
