#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsStore.h"

namespace engine {

// The preference store as the game sees it: static calls that forward to the
// current PrefsStore. The program sets the store it owns at start-up; a
// test sets one of its own (usually an in-memory store) and clears it
// afterwards. Setting a store here does not persist it: that is the
// engine's persistence (Persistence.h).
//
// Calling any operation while no store is set is a programming error: it
// throws std::logic_error saying so, rather than failing somewhere later.
// Main thread only, like the store.
class PlayerPrefs {
 public:
  // Makes `store` the current store, or clears it with nullptr. The store is
  // not owned and must outlive its use here.
  static void Use(PrefsStore* store);
  // The current store, or nullptr.
  static PrefsStore* Current();

  static bool HasKey(std::string_view key);
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static void SetInt(std::string_view key, std::int32_t value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // See PrefsStore::Flush: false when the store could not be written.
  static bool Flush();

 private:
  static PrefsStore& Store();
};

// Sets a store for the life of a scope and restores the previous one after
// (tests, and any code that swaps stores for a while).
class ScopedPlayerPrefs {
 public:
  explicit ScopedPlayerPrefs(PrefsStore& store) : previous_(PlayerPrefs::Current()) { PlayerPrefs::Use(&store); }
  ~ScopedPlayerPrefs() { PlayerPrefs::Use(previous_); }
  ScopedPlayerPrefs(const ScopedPlayerPrefs&) = delete;
  ScopedPlayerPrefs& operator=(const ScopedPlayerPrefs&) = delete;

 private:
  PrefsStore* previous_;
};

}  // namespace engine
