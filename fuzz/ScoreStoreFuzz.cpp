// The best score's load from a preference store holding arbitrary entries.
//
// The input is lines, each one entry: two letters and a space, then a
// payload. The first letter names the entry: 's' the score's encrypted name,
// 'h' the hash's, anything else a name of its own (the payload up to the
// first tab; the rest is the value's payload). The second letter makes the
// value: 'e' the payload encrypted under the score secret, 'm' the encrypted
// HMAC of the payload (a hash that matches the score text "payload"),
// anything else the payload as it is. So "se 42" and "hm 42" together are a
// valid stored score of 42, and the fuzzer can reach every branch of the
// check from there.
//
// Whatever the entries, the load must not throw or crash, must not change
// the store, never gives a negative best, and may only accept a score whose
// stored hash really matches.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/profile/ScoreController.h"
#include "toolkit/Encryption.h"

namespace {

using dropshaft::ScoreController;
using Velmora::Encryption;

constexpr std::size_t kMaxEntries = 16;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ScoreStoreFuzz: %s\n", what);
  std::abort();
}

const std::string& Secret() {
  static const std::string secret(ScoreController::DEFAULT_SCORE_SECRET);
  return secret;
}

std::string Hmac(std::string_view text) {
  return Encryption::HMACHash(Secret(), text, ScoreController::hmacAlgorithm, Velmora::HashStringFormat::HEXIT);
}

// Encrypted text, or nothing when the payload cannot be encrypted (it is not
// UTF-8): the entry then keeps its raw payload.
std::optional<std::string> Encrypted(std::string_view text) {
  try {
    return Encryption::EncryptString(text, Secret());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> Decrypted(std::string_view text) {
  try {
    return Encryption::DecryptString(text, Secret());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::Init(engine::LogLevel::Off);
  unsetenv(ScoreController::ScoreSecretEnvironmentVariable);
  unsetenv(Encryption::KeySaltEnvironmentVariable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string scoreName = *Encrypted(ScoreController::key);
  static const std::string hashName = *Encrypted(ScoreController::hashKey);

  engine::PrefsStore store;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (std::size_t entries = 0; !rest.empty() && entries < kMaxEntries; ++entries) {
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
    if (line.size() < 3) continue;
    const char nameKind = line[0];
    const char valueKind = line[1];
    std::string_view payload = line.substr(3);

    std::string name;
    if (nameKind == 's') {
      name = scoreName;
    } else if (nameKind == 'h') {
      name = hashName;
    } else {
      const std::size_t tab = payload.find('\t');
      name = std::string(payload.substr(0, tab));
      payload = tab == std::string_view::npos ? std::string_view{} : payload.substr(tab + 1);
    }
    std::string value(payload);
    if (valueKind == 'e') {
      if (auto e = Encrypted(payload)) value = *e;
    } else if (valueKind == 'm') {
      try {
        if (auto e = Encrypted(Hmac(payload))) value = *e;
      } catch (const std::exception&) {
        // An empty or non-UTF-8 payload has no HMAC: keep it raw.
      }
    }
    store.SetString(name, value);
  }
  store.Flush();  // in memory: only clears the changed flag

  int score = 0;
  {
    engine::ScopedPlayerPrefs use(store);
    ScoreController::Forget();
    try {
      score = ScoreController::Score();
    } catch (...) {
      Fail("loading the score threw");
    }
    ScoreController::Forget();
  }
  if (store.Dirty()) Fail("loading the score changed the store");
  if (score < 0) Fail("a negative best score was accepted");

  if (score != 0) {
    // Accepted: the hash entry must decrypt to the HMAC of the score's
    // decimal text, and the score entry to that text.
    const auto storedHash = Decrypted(store.GetString(hashName));
    if (!storedHash || *storedHash != Hmac(std::to_string(score))) Fail("a score was accepted without its hash");
    const auto storedScore = Decrypted(store.GetString(scoreName));
    int parsed = 0;
    if (!storedScore ||
        std::from_chars(storedScore->data(), storedScore->data() + storedScore->size(), parsed).ptr !=
            storedScore->data() + storedScore->size() ||
        parsed != score)
      Fail("the accepted score is not the stored one");
  }
  return 0;
}
