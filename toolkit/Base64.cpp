#include "toolkit/Base64.h"

#include <openssl/evp.h>

#include <climits>

#include "toolkit/FormatError.h"

namespace Velmora {
namespace {
bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX / 4 * 3)) throw FormatError("Too many bytes for Base64.");
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() % 4 != 0) throw FormatError("Base64 text must be a whole number of 4-character groups.");
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw FormatError("Base64 text too long.");

  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsAlphabet(text[i]))
      throw FormatError("Base64 text has a character outside its alphabet, or padding before the end.");
  }

  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size())
    throw FormatError("Base64 text could not be decoded.");
  // EVP_DecodeBlock counts the bytes that the padding stands for as zeros.
  bytes.resize(bytes.size() - padding);
  // The last character before the padding also carries bits beyond the last
  // byte, which a decoder drops: "Zh==" and "Zg==" both read as "f". Only the
  // text with those bits zero is the encoding of its bytes, so that each
  // value has exactly one text (a stored entry cannot be edited into
  // another text of the same value, and what decrypts also encrypts back).
  if (padding > 0 && Encode(bytes) != text) throw FormatError("Base64 text has bits set beyond its last byte.");
  return bytes;
}

}  // namespace Velmora
