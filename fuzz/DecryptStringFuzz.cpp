// Encryption::DecryptString on arbitrary text, password and IV text, and the
// round trip through EncryptString. Bad input may only end in the documented
// errors (ArgumentError, CryptographicError, FormatError); anything else
// escaping, or a round trip that changes the text, is a fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Log.h"
#include "toolkit/CryptographicError.h"
#include "toolkit/Encryption.h"
#include "toolkit/FormatError.h"

namespace {

using Velmora::CryptographicError;
using Velmora::Encryption;
using Velmora::FormatError;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "DecryptStringFuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::Init(engine::LogLevel::Off);
  unsetenv(Encryption::KeySaltEnvironmentVariable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string password = in.ConsumeRandomLengthString(32);
  std::optional<std::string> iv;
  if (in.ConsumeBool()) iv = in.ConsumeRandomLengthString(40);
  const bool roundTrip = in.ConsumeBool();
  const std::string text = in.ConsumeRemainingBytesAsString();

  if (!roundTrip) {
    try {
      const std::string plain = Encryption::DecryptString(text, password, iv);
      // What came out is text: it must encrypt back to the same ciphertext,
      // as the encryption is deterministic per password and IV.
      if (Encryption::EncryptString(plain, password, iv) != text) Fail("a decryption does not encrypt back");
    } catch (const engine::ArgumentError&) {
    } catch (const CryptographicError&) {
    } catch (const FormatError&) {
    }
    return 0;
  }

  std::string cipher;
  try {
    cipher = Encryption::EncryptString(text, password, iv);
  } catch (const engine::ArgumentError&) {
    return 0;  // an IV text of the wrong length
  } catch (const FormatError&) {
    return 0;  // text or password that is not UTF-8
  }
  std::string back;
  try {
    back = Encryption::DecryptString(cipher, password, iv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "DecryptStringFuzz: %s\n", e.what());
    Fail("our own ciphertext did not decrypt");
  }
  if (back != text) Fail("the round trip changed the text");
  return 0;
}
