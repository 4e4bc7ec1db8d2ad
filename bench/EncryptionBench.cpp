// The cost of one text encryption and decryption pair (what the score store
// pays per entry) beside OpenSSL's own PBKDF2-HMAC-SHA1 of the same size,
// in one run. With nothing cached a pair costs one 1000-iteration
// derivation (the decryption finds the key the encryption derived) plus a
// block or two of AES; with the key cached it costs the AES alone.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <string>

#include "toolkit/Encryption.h"

namespace {

constexpr const char* kPassword = "0123456789abcd";

void BM_EncryptDecryptStringPair(benchmark::State& state) {
  for (auto _ : state) {
    Velmora::Encryption::ForgetDerivedKeys();
    const std::string cipher = Velmora::Encryption::EncryptString("1234567", kPassword);
    benchmark::DoNotOptimize(Velmora::Encryption::DecryptString(cipher, kPassword));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptDecryptStringPair)->Unit(benchmark::kMicrosecond);

void BM_EncryptDecryptStringPairCachedKey(benchmark::State& state) {
  for (auto _ : state) {
    const std::string cipher = Velmora::Encryption::EncryptString("1234567", kPassword);
    benchmark::DoNotOptimize(Velmora::Encryption::DecryptString(cipher, kPassword));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptDecryptStringPairCachedKey)->Unit(benchmark::kMicrosecond);

void BM_OpensslPbkdf2Sha1_1000x48(benchmark::State& state) {
  const auto salt = Velmora::Encryption::DEFAULT_KEY_SALT;
  std::array<unsigned char, 48> out{};
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC_SHA1(kPassword, 14, salt.data(), static_cast<int>(salt.size()), 1000,
                           static_cast<int>(out.size()), out.data());
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpensslPbkdf2Sha1_1000x48)->Unit(benchmark::kMicrosecond);

void BM_HmacSha256Hex(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Velmora::Encryption::HMACHash(kPassword, "1234567", "HMACSHA256", Velmora::HashStringFormat::HEXIT));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HmacSha256Hex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
