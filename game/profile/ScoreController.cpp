/*
 * Keeps one best score in a process-wide state and checks its stored copy with a keyed hash. Calls
 * that need the score pass through EnsureLoaded, which runs LoadScore once; SetScore raises the
 * number and hands it to SaveScore. Loading and saving both derive the entry names, values and
 * hash from Secret(), so the secret has to be settled before the first load for the stored entries
 * to be found. KeepInMemory and Forget switch this same state between a throwaway score and a
 * fresh start.
 */
#include "game/profile/ScoreController.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/clients/Clients.h"
#include "game/clients/GPGSIds.h"
#include "toolkit/Encryption.h"

namespace dropshaft {

namespace {

using engine::Log;
using engine::PlayerPrefs;
using Velmora::Encryption;

struct ScoreState {
  bool loaded = false;
  bool inMemory = false;
  int score = 0;
  std::optional<std::string> secretFromCode;
  std::optional<std::string> secret;  // chosen at first use
};

ScoreState& State() {
  static ScoreState state;
  return state;
}

std::string E(std::string_view text, const std::string& secret) { return Encryption::EncryptString(text, secret); }
std::string D(std::string_view text, const std::string& secret) { return Encryption::DecryptString(text, secret); }

// The decimal int of `text` and nothing else: no sign other than '-', no
// spaces, no other characters, and within the range of an int.
std::optional<int> ParseDecimal(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  // from_chars stops at the first character it can't use, so "12a" leaves ptr short of end, while
  // "2147483648" sets ec because it exceeds an int.
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ScoreController::ParseScoreSecret(std::string_view text) {
  if (text.size() != ScoreSecretLength) return std::nullopt;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return std::nullopt;
  return std::string(text);
}

// A refused secret throws before the state changes. Clearing the chosen one makes Secret() choose
// again, while a score already loaded stays as it is.
void ScoreController::SetScoreSecret(std::string_view secret) {
  auto parsed = ParseScoreSecret(secret);
  if (!parsed) throw engine::ArgumentError("The score secret must be 14 ASCII characters.", "secret");
  State().secretFromCode = std::move(parsed);
  State().secret.reset();
}

// The choice is made once and cached. The returned reference points into the state, so it must not
// be held across SetScoreSecret or Forget.
const std::string& ScoreController::Secret() {
  ScoreState& state = State();
  if (state.secret) return *state.secret;
  if (state.secretFromCode) {
    state.secret = state.secretFromCode;
  } else if (const char* env = std::getenv(ScoreSecretEnvironmentVariable); env != nullptr) {
    state.secret = ParseScoreSecret(env);
    // The value itself is never written anywhere.
    if (!state.secret)
      Log::Error(std::string(ScoreSecretEnvironmentVariable) +
                 " is not 14 ASCII characters; it is ignored and the built-in score secret is used.");
  }
  if (!state.secret) state.secret = std::string(DEFAULT_SCORE_SECRET);
  return *state.secret;
}

std::string ScoreController::Hash(int score) {
  return Encryption::HMACHash(Secret(), std::to_string(score), hmacAlgorithm, Velmora::HashStringFormat::HEXIT);
}

void ScoreController::EnsureLoaded() {
  ScoreState& state = State();
  if (state.loaded) return;
  // Checked here because LoadScore catches everything: without this, a missing store would read as
  // a score of 0 and be marked as loaded.
  if (PlayerPrefs::Current() == nullptr)
    throw std::logic_error("ScoreController was used before a preference store was installed (PlayerPrefs::Use).");
  LoadScore();
  state.loaded = true;
}

void ScoreController::LoadScore() {
  ScoreState& state = State();
  state.score = 0;
  try {
    const std::string& secret = Secret();
    const std::string scoreName = E(key, secret);
    const std::string hashName = E(hashKey, secret);
    if (!PlayerPrefs::HasKey(hashName)) return;
    const std::string storedHash = D(PlayerPrefs::GetString(hashName), secret);
    int score = 0;
    // With a hash entry but no score entry, the hash is checked against 0; the result is 0 either
    // way.
    if (PlayerPrefs::HasKey(scoreName)) {
      const std::optional<int> parsed = ParseDecimal(D(PlayerPrefs::GetString(scoreName), secret));
      // Scores are never negative: a stored one that is was not written by
      // this game, whatever its hash says.
      if (!parsed || *parsed < 0) return;
      score = *parsed;
    }
    if (Hash(score) == storedHash) state.score = score;
  } catch (...) {
    // Undecodable, undecryptable or unparsable entries read as no best score,
    // exactly as a failed check does; the entries stay until the next save.
    state.score = 0;
  }
}

int ScoreController::Score() {
  EnsureLoaded();
  return State().score;
}

void ScoreController::SetScore(int score, bool save) {
  EnsureLoaded();
  // Compares with the score in memory, not the stored one: after SetScore(50, false), SetScore(50,
  // true) returns here and writes nothing, so only SaveScore or a higher score stores it.
  if (score <= State().score) return;
  State().score = score;
  if (save) SaveScore();
}

void ScoreController::SaveScore() {
  EnsureLoaded();
  if (State().inMemory) return;
  // All the encrypting and hashing is done before the first SetString, so an exception from it
  // leaves both stored entries as they were.
  const std::string& secret = Secret();
  const int score = State().score;
  const std::string scoreName = E(key, secret);
  const std::string scoreValue = E(std::to_string(score), secret);
  const std::string hash = Hash(score);
  const std::string hashName = E(hashKey, secret);
  PlayerPrefs::SetString(hashName, E(hash, secret));
  PlayerPrefs::SetString(scoreName, scoreValue);
}

void ScoreController::ReportScore() {
  EnsureLoaded();
  services::GameServices& client = Clients::GameServices();
  if (!client.IsAuthenticated()) {
    Log::Info("Can't report score as user isn't logged in.");
    return;
  }
  client.ReportScore(static_cast<std::int64_t>(State().score), GPGSIds::leaderboard_top_score, [](bool success) {
    if (success) {
      Log::Info("Score reported successfully.");
    } else {
      Log::Error("Failed to report score.");
    }
  });
}

void ScoreController::Forget() {
  ScoreState& state = State();
  state.loaded = false;
  state.inMemory = false;
  state.score = 0;
  state.secretFromCode.reset();
  state.secret.reset();
}

// Marking the score as loaded makes EnsureLoaded return before it asks for a store, and inMemory
// stops SaveScore before it needs the secret.
void ScoreController::KeepInMemory() {
  ScoreState& state = State();
  state.inMemory = true;
  state.loaded = true;
  state.score = 0;
}

}  // namespace dropshaft
