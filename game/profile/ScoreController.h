#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dropshaft {

// The player's best score: held in memory for the whole process, loaded from
// the preference store (engine::PlayerPrefs) at the first use of any member,
// stored protected against casual editing, and submitted to the leaderboard.
//
// Stored format: two string entries, names and values encrypted with
// Velmora::Encryption::EncryptString under the score secret with no IV text
// (so the same text always gives the same Base64, which is how the names are
// found again):
//   E("score") -> E(decimal text of the score)
//   E("hash")  -> E(HMAC-SHA256 of the decimal text under the secret, in
//                   lowercase hexadecimal; both over their UTF-16LE bytes)
// Loading yields 0 for anything that does not check out: a missing entry, a
// value that is not Base64, will not decrypt or is not a decimal int, or a
// hash that does not match (edited, or written under another secret). It
// never throws for stored data and never writes or deletes entries.
//
// The score secret is 14 ASCII characters: SetScoreSecret from code wins,
// then the environment variable DROPSHAFT_SCORE_SECRET, then
// DEFAULT_SCORE_SECRET. An environment value that is not 14 ASCII characters
// is refused with one error line and the default is used. The secret is
// never logged. Writing and reading must use the same secret (and the same
// key salt of Encryption).
//
// Main thread only. A preference store must be installed before the first
// use (otherwise PlayerPrefs throws std::logic_error, and the next use tries
// again).
class ScoreController {
 public:
  static constexpr std::string_view key = "score";
  static constexpr std::string_view hashKey = "hash";
  static constexpr std::string_view hmacAlgorithm = "HMACSHA256";
  static constexpr std::string_view DEFAULT_SCORE_SECRET = "q7Vd2#Lm9x!Rt4";
  static constexpr const char* ScoreSecretEnvironmentVariable = "DROPSHAFT_SCORE_SECRET";
  static constexpr std::size_t ScoreSecretLength = 14;

  ScoreController() = delete;

  // The best score in memory (loads on first use).
  static int Score();
  // Raises the best score to `score` when it is higher, and then saves it
  // when `save` is true; a score that is not higher changes and writes
  // nothing.
  static void SetScore(int score, bool save = true);
  // Writes both entries from the current score. The store is not flushed
  // here: the engine persists a changed store at the end of the frame.
  static void SaveScore();
  // Submits the score to the top-score leaderboard when the player is signed
  // in (Clients::GameServices()), logging the outcome; otherwise one info
  // line and nothing is sent.
  static void ReportScore();

  // Replaces the secret for the rest of the process (the game's
  // configuration). Throws engine::ArgumentError naming "secret" unless it
  // is 14 ASCII characters.
  static void SetScoreSecret(std::string_view secret);
  // The secret when `text` is 14 ASCII characters; nothing otherwise.
  static std::optional<std::string> ParseScoreSecret(std::string_view text);

  // Forgets the loaded score and the chosen secret (a secret set from code
  // too), so the next use reads the environment and loads again, as a new
  // process would (ResetProcessState); a score kept in memory is stored
  // again from then on.
  static void Forget();
  // For a game that is not the player's own (a replay played back or
  // verified): the best score starts at 0 and lives in memory only, so the
  // store is neither read nor written and no key is derived, until Forget.
  // A replay's store starts empty and is thrown away, so this reads and
  // shows exactly what storing it would.
  static void KeepInMemory();

 private:
  static void EnsureLoaded();
  static void LoadScore();
  static const std::string& Secret();
  static std::string Hash(int score);
};

}  // namespace dropshaft
