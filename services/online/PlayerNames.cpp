/*
 * Makes up player names, device ids and secrets from random bytes the caller supplies, checks the
 * form of ids and secrets, and tidies typed names. Ids and secrets are written in the 64
 * characters of UrlAlphabet, and the checks accept that same set.
 */
#include "services/online/PlayerNames.h"

#include <array>
#include <vector>

#include "engine/prefs/Utf8Text.h"

namespace services::online {
namespace {

constexpr std::array<std::string_view, 32> Adjectives = {
    "Brisk", "Lucky", "Swift", "Mellow", "Bold",   "Quiet", "Sunny", "Nimble", "Clever", "Jolly", "Breezy",
    "Daring", "Gentle", "Merry", "Plucky", "Rapid", "Calm", "Eager", "Fancy",  "Happy",  "Keen",  "Lively",
    "Noble", "Proud", "Rusty", "Snappy", "Tidy",  "Witty", "Zesty", "Cosmic", "Dizzy",  "Frosty"};
constexpr std::array<std::string_view, 32> Animals = {
    "Otter", "Falcon", "Panda", "Lynx",   "Badger", "Heron",  "Koala", "Gecko", "Marten", "Puffin", "Raven",
    "Tapir", "Walrus", "Yak",   "Bison",  "Crane",  "Dingo",  "Ferret", "Gull", "Hare",   "Ibis",   "Jackal",
    "Lemur", "Moose",  "Newt",  "Ocelot", "Quokka", "Robin",  "Stoat", "Toucan", "Vole",  "Wombat"};

constexpr std::string_view UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The buffer starts as zeros, so bytes that random does not write stay zero.
std::vector<std::uint8_t> Draw(const RandomBytes& random, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  random(bytes);
  return bytes;
}

// Six bits at a time, most significant first: 3 bytes give 4 characters.
std::string Base64Url(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const std::uint8_t b : bytes) {
    // Old bits fall off the top of the 32-bit buffer; at most 13 are still needed at any time, so
    // none of those is lost.
    buffer = (buffer << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += UrlAlphabet[(buffer >> bits) & 63];
    }
  }
  // Left-over bits are padded with zeros on the right and no "=" is added. 24 bytes come out even
  // at 32 characters; 32 bytes leave 4 bits over and give 43.
  if (bits > 0) out += UrlAlphabet[(buffer << (6 - bits)) & 63];
  return out;
}

bool AllUrlCharacters(std::string_view text) {
  for (const char c : text)
    if (UrlAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace

// Bytes 33, 2 and 95 give "Lucky Panda 15". Both lists have 32 words, which divides 256, so each
// word is equally likely. The number has two digits, from 10 to 99. Names can repeat.
std::string PlayerNames::Generate(const RandomBytes& random) {
  const auto bytes = Draw(random, 3);
  std::string name(Adjectives[bytes[0] % Adjectives.size()]);
  name += ' ';
  name += Animals[bytes[1] % Animals.size()];
  name += ' ';
  name += std::to_string(10 + bytes[2] % 90);
  return name;
}

std::string PlayerNames::DeviceId(const RandomBytes& random) { return Base64Url(Draw(random, 24)); }

std::string PlayerNames::Secret(const RandomBytes& random) { return Base64Url(Draw(random, 32)); }

// Wider than the 32 characters DeviceId makes: any length from 16 to 64 passes.
bool PlayerNames::IsDeviceId(std::string_view id) { return id.size() >= 16 && id.size() <= 64 && AllUrlCharacters(id); }

// 43 is the length Secret produces from its 32 bytes, so a change there must be made here too.
bool PlayerNames::IsSecret(std::string_view secret) { return secret.size() == 43 && AllUrlCharacters(secret); }

// Text is repaired first, so the loop can go byte by byte and let bytes of 0x80 and up through.
// The result may be empty.
std::string PlayerNames::Clean(std::string_view typed) {
  const std::string repaired = engine::Utf8Text::Repaired(typed);
  std::string out;
  bool space = false;
  for (const char ch : repaired) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x7f || (c < 0x20 && c != '\t' && c != '\n')) continue;
    if (c == ' ' || c == '\t' || c == '\n') {
      // A space is only noted here and written before the next visible character, so runs shrink
      // to one and none is left at either end: "  Red \t Fox " becomes "Red Fox".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += ch;
  }
  if (out.size() > MaxNameBytes) {
    // out[cut] is the first byte to go; if it continues a character, that whole character goes.
    // The cut may expose a space at the end, which is then removed.
    std::size_t cut = MaxNameBytes;
    // Back up to the first byte of a character.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

}  // namespace services::online
