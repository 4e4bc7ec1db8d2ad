#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// The cryptography the accounts stand on, all of it OpenSSL's.
class Secrets {
 public:
  // `count` bytes from OpenSSL's generator; throws std::runtime_error when
  // it cannot give them (the request fails rather than get a weak value).
  static std::string RandomBytes(std::size_t count);
  // A random text of `bytes` random bytes in base64url without padding.
  static std::string RandomToken(std::size_t bytes);
  static std::string Sha256(std::string_view data);
  // SHA-256 of salt and secret: what an account keeps of its device secret.
  // The secret is 256 random bits, so a fast hash leaves nothing to guess.
  static std::string HashSecret(std::string_view salt, std::string_view secret);
  // Compares two byte strings in a time that does not depend on where they differ.
  static bool Equal(std::string_view a, std::string_view b);
  static std::string Base64Url(std::string_view bytes);
  static std::string Hex(std::string_view bytes);
};

}  // namespace server
