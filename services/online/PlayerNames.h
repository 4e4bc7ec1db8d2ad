#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace services::online {

// Fills a buffer from the cryptographic random source; the game hands its
// own in, tests hand chosen bytes.
using RandomBytes = std::function<void(std::span<std::uint8_t>)>;

// The player's names and device credentials.
class PlayerNames {
 public:
  // The longest name the client sends, in bytes of UTF-8.
  static constexpr std::size_t MaxNameBytes = 24;

  // A friendly name for a new player, "Brisk Otter 42": two words and a
  // number from the random source. Never the computer's account name.
  static std::string Generate(const RandomBytes& random);
  // A device id: 32 characters of A-Z a-z 0-9 - _ (192 random bits).
  static std::string DeviceId(const RandomBytes& random);
  // A device secret: 256 random bits as 43 characters of base64url.
  static std::string Secret(const RandomBytes& random);
  // Whether the server would take these as a device's id and secret.
  static bool IsDeviceId(std::string_view id);
  static bool IsSecret(std::string_view secret);
  // A name as the player typed it, made fit to send: control characters
  // dropped (tabs and line breaks become spaces), spaces at either end
  // trimmed, runs of spaces made one, cut to
  // MaxNameBytes at a character boundary; invalid UTF-8 repaired. Empty when
  // nothing is left.
  static std::string Clean(std::string_view typed);
};

}  // namespace services::online
