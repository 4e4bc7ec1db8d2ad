#include "engine/base/PrintableText.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

constexpr std::string_view Ellipsis = "...";

// The length of the valid UTF-8 character at `at` and its code point, or 0
// when the bytes there are not one (a stray continuation byte, an overlong
// form, a surrogate, a truncated sequence, past U+10FFFF).
std::size_t Utf8At(std::string_view s, std::size_t at, std::uint32_t& cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char lead = b(0);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2, cp = lead & 0x1Fu, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, cp = lead & 0x0Fu, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, cp = lead & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6u) | (b(i) & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool IsControl(std::uint32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

void PutHex(std::string& out, unsigned char byte) {
  constexpr std::string_view hex = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4u];
  out += hex[byte & 0xFu];
}

// Appends the escaped form of the character at `at` and says how many
// bytes of `s` it took.
std::size_t EscapeOne(std::string_view s, std::size_t at, std::string& out) {
  std::uint32_t cp = 0;
  const std::size_t n = Utf8At(s, at, cp);
  if (n == 0) {
    PutHex(out, static_cast<unsigned char>(s[at]));
    return 1;
  }
  if (!IsControl(cp)) {
    out.append(s.substr(at, n));
    return n;
  }
  switch (cp) {
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      for (std::size_t i = 0; i < n; ++i) PutHex(out, static_cast<unsigned char>(s[at + i]));
  }
  return n;
}

}  // namespace

std::string OneLine(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + Ellipsis.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t before = out.size();
    i += EscapeOne(text, i, out);
    if (out.size() > maxBytes) {
      // The character that went past the limit goes, whole; the cut says so.
      out.resize(before);
      out += Ellipsis;
      break;
    }
  }
  return out;
}

std::string EscapeControls(std::string_view text) {
  if (IsOneLine(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) i += EscapeOne(text, i, out);
  return out;
}

bool IsOneLine(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = Utf8At(text, i, cp);
    if (n == 0 || IsControl(cp)) return false;
    i += n;
  }
  return true;
}

}  // namespace engine
