/*
 * Forwards static preference calls to one shared store pointer. Use sets or clears it, and each
 * forwarded operation passes through Store, so a call made before Use throws instead of
 * dereferencing null.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <stdexcept>

namespace engine {
namespace {
// Not owned: a store that is destroyed while still set here leaves the pointer dangling, which the
// null check in Store cannot notice.
PrefsStore* current = nullptr;
}

void PlayerPrefs::Use(PrefsStore* store) { current = store; }
PrefsStore* PlayerPrefs::Current() { return current; }

// Hands out a reference, so the forwarders below need no check.
PrefsStore& PlayerPrefs::Store() {
  if (current == nullptr) {
    throw std::logic_error(
        "PlayerPrefs was used with no preference store set: the engine sets one at boot, and a test must "
        "call PlayerPrefs::Use (or hold a ScopedPlayerPrefs) first.");
  }
  return *current;
}

bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  return Store().GetInt(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::Flush() { return Store().Flush(); }

}  // namespace engine
