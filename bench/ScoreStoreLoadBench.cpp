// A cold load of the best score (two entry names encrypted, two values
// decrypted, one HMAC-SHA256) beside OpenSSL's own PBKDF2 of the same size,
// in one run. All four text operations use the same password and salt, so
// with the key cache of Encryption a load at start-up pays for one
// 1000-iteration PBKDF2-HMAC-SHA1 derivation: the cold load wipes the cache
// each time, as a new process has none, and reads as "about one
// derivation" on any machine. Goal: a cold load under 5 ms.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/persistence/ScoreController.h"
#include "toolkit/Encryption.h"

namespace {

using dropshaft::ScoreController;

void BM_ScoreStoreColdLoad(benchmark::State& state) {
  engine::PrefsStore store;
  engine::ScopedPlayerPrefs use(store);
  ScoreController::ForgetForTesting();
  ScoreController::SetScore(1234567, true);
  for (auto _ : state) {
    ScoreController::ForgetForTesting();
    Velmora::Encryption::ForgetDerivedKeys();
    benchmark::DoNotOptimize(ScoreController::Score());
  }
  if (ScoreController::Score() != 1234567) state.SkipWithError("the stored score did not load");
  ScoreController::ForgetForTesting();
}
BENCHMARK(BM_ScoreStoreColdLoad)->Unit(benchmark::kMillisecond);

// A reload later in the process, with the key still cached.
void BM_ScoreStoreWarmLoad(benchmark::State& state) {
  engine::PrefsStore store;
  engine::ScopedPlayerPrefs use(store);
  ScoreController::ForgetForTesting();
  ScoreController::SetScore(1234567, true);
  for (auto _ : state) {
    ScoreController::ForgetForTesting();
    benchmark::DoNotOptimize(ScoreController::Score());
  }
  if (ScoreController::Score() != 1234567) state.SkipWithError("the stored score did not load");
  ScoreController::ForgetForTesting();
}
BENCHMARK(BM_ScoreStoreWarmLoad)->Unit(benchmark::kMillisecond);

void BM_ScoreStoreSave(benchmark::State& state) {
  engine::PrefsStore store;
  engine::ScopedPlayerPrefs use(store);
  ScoreController::ForgetForTesting();
  ScoreController::SetScore(1234567, false);
  for (auto _ : state) ScoreController::SaveScore();
  ScoreController::ForgetForTesting();
}
BENCHMARK(BM_ScoreStoreSave)->Unit(benchmark::kMillisecond);

void BM_OpensslPbkdf2Sha1_1000x48(benchmark::State& state) {
  const auto salt = Velmora::Encryption::DEFAULT_KEY_SALT;
  const std::string_view password = ScoreController::DEFAULT_SCORE_SECRET;
  std::array<unsigned char, 48> out{};
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), Velmora::Encryption::KeyDerivationIterations,
                           static_cast<int>(out.size()), out.data());
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_OpensslPbkdf2Sha1_1000x48)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
