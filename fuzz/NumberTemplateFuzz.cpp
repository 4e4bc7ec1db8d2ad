// The composite-format texts of scene templates ({0} with a number): any
// text must either format like fmt formats it or come back unchanged with
// one error line, and never throw out of Apply.
#include <fmt/format.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "game/flow/NumberTemplate.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "NumberTemplateFuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::Init(engine::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int value = in.ConsumeIntegral<int>();
  const std::string format = in.ConsumeRemainingBytesAsString();

  dropshaft::NumberTemplate number(format);
  engine::LogCapture log;
  std::string first, second;
  try {
    first = number.Apply(value);
    second = number.Apply(value);
  } catch (...) {
    Fail("Apply threw");
  }
  if (first != second) Fail("the same template gave two texts");
  const auto errors = log.Texts(engine::LogLevel::Error).size();
  if (errors > 1) Fail("a bad template was reported more than once");
  if (errors == 1 && first != format) Fail("a bad template was not shown as it is");
  if (errors == 0) {
    std::string expected;
    try {
      expected = fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error&) {
      Fail("a template fmt rejects was not reported");
    }
    if (first != expected) Fail("the template formatted unlike fmt");
  }
  return 0;
}
