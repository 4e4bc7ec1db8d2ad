// A cold load of the best score as a new process does it: the preference
// file read from the data folder and parsed, the key derived, two entry
// names encrypted, two values decrypted and one HMAC-SHA256 checked. All
// four text operations use the same password and salt, so with the key
// cache of Encryption a load pays for one 1000-iteration PBKDF2-HMAC-SHA1
// derivation; the cold load wipes the cache each time, as a new process has
// none. The reference is four OpenSSL PBKDF2 derivations of the same size,
// what a load without the cache would pay for the key alone. Goal: the cold
// load at most half the reference.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/profile/ScoreController.h"
#include "toolkit/Encryption.h"

namespace {

using dropshaft::ScoreController;

void BM_ScoreStoreColdLoad(benchmark::State& state) {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dropshaft-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, error);
  {
    engine::PrefsStore store(folder);
    engine::ScopedPlayerPrefs use(store);
    ScoreController::Forget();
    ScoreController::SetScore(1234567, true);
    if (!store.Flush()) state.SkipWithError("the score could not be written");
  }
  int loaded = 0;
  for (auto _ : state) {
    engine::PrefsStore store(folder);
    engine::ScopedPlayerPrefs use(store);
    ScoreController::Forget();
    Velmora::Encryption::ForgetDerivedKeys();
    loaded = ScoreController::Score();
  }
  if (loaded != 1234567) state.SkipWithError("the stored score did not load");
  ScoreController::Forget();
  std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_ScoreStoreColdLoad)->Unit(benchmark::kMillisecond);

// A reload later in the process, with the key still cached.
void BM_ScoreStoreWarmLoad(benchmark::State& state) {
  engine::PrefsStore store;
  engine::ScopedPlayerPrefs use(store);
  ScoreController::Forget();
  ScoreController::SetScore(1234567, true);
  for (auto _ : state) {
    ScoreController::Forget();
    benchmark::DoNotOptimize(ScoreController::Score());
  }
  if (ScoreController::Score() != 1234567) state.SkipWithError("the stored score did not load");
  ScoreController::Forget();
}
BENCHMARK(BM_ScoreStoreWarmLoad)->Unit(benchmark::kMillisecond);

void BM_ScoreStoreSave(benchmark::State& state) {
  engine::PrefsStore store;
  engine::ScopedPlayerPrefs use(store);
  ScoreController::Forget();
  ScoreController::SetScore(1234567, false);
  for (auto _ : state) ScoreController::SaveScore();
  ScoreController::Forget();
}
BENCHMARK(BM_ScoreStoreSave)->Unit(benchmark::kMillisecond);

// Four derivations, one for each text operation of a load.
void BM_OpensslPbkdf2Sha1Four(benchmark::State& state) {
  const auto salt = Velmora::Encryption::DEFAULT_KEY_SALT;
  const std::string_view password = ScoreController::DEFAULT_SCORE_SECRET;
  std::array<unsigned char, 48> out{};
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), Velmora::Encryption::KeyDerivationIterations,
                             static_cast<int>(out.size()), out.data());
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_OpensslPbkdf2Sha1Four)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
