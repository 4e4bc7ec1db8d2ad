/*
 * Tests CryptoRandom against a scripted byte source, so that both the returned number and the
 * bytes requested for it can be checked. ScriptedBytes is handed to the generator as its source.
 * It logs the size of each request, then supplies queued bytes and afterwards a running counter.
 * The log shows when a draw was rejected, when the pool was refilled and when a call needed no
 * bytes. The last two tests use the default source instead and judge the spread of results by
 * chi-square.
 */
#include "toolkit/CryptoRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/ArgumentErrors.h"

namespace Velmora {
// Reaches the buffer check that no public draw can trip.
class CryptoRandomProbe {
 public:
  static void EnsureRandomBuffer(CryptoRandom& random, int requiredBytes) {
    // EnsureRandomBuffer runs here with _mutex already held, so the probe takes the lock on its
    // behalf.
    std::lock_guard lock(random._mutex);
    random.EnsureRandomBuffer(requiredBytes);
  }
};
}  // namespace Velmora

namespace {

using Velmora::CryptoRandom;

// A byte source that records every request and hands out scripted bytes
// first, then a running counter.
struct ScriptedBytes {
  std::mutex mutex;
  std::vector<std::size_t> requests;
  std::deque<std::uint8_t> script;
  std::uint8_t counter = 0;

  Velmora::ByteSource Source() {
    // The lambda captures this, so a ScriptedBytes must outlive the generator and stay where it
    // is. The tests declare it before the CryptoRandom, which is therefore destroyed first.
    return [this](std::span<std::uint8_t> buffer) {
      std::lock_guard lock(mutex);
      requests.push_back(buffer.size());
      for (auto& b : buffer) {
        if (!script.empty()) {
          b = script.front();
          script.pop_front();
        } else {
          // The counter wraps from 255 to 0, so a 512-byte refill with no script holds the
          // sequence 00 to FF twice.
          b = counter++;
        }
      }
    };
  }
  // Queues 32-bit values in the little-endian order the generator reads.
  void Queue(std::initializer_list<std::uint32_t> values) {
    // Lowest byte first: 0xDEADBEEF is queued as EF BE AD DE.
    for (const std::uint32_t v : values)
      for (int i = 0; i < 4; ++i) script.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

TEST(CryptoRandomTest, ArgumentErrorsNameTheirParameterAndDrawNothing) {
  ScriptedBytes bytes;
  CryptoRandom random(false, bytes.Source());
  try {
    random.Next(-1);
    ADD_FAILURE();
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_EQ(e.ParamName(), "maxValue");
  }
  try {
    random.Next(7, 3);
    ADD_FAILURE();
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_EQ(e.ParamName(), "minValue");
  }
  EXPECT_TRUE(bytes.requests.empty());
}

TEST(CryptoRandomTest, EmptyRangesReturnTheirBoundWithoutDrawing) {
  ScriptedBytes bytes;
  CryptoRandom random(false, bytes.Source());
  EXPECT_EQ(random.Next(5, 5), 5);
  EXPECT_EQ(random.Next(0), 0);
  EXPECT_EQ(random.Next(INT_MIN, INT_MIN), INT_MIN);
  EXPECT_TRUE(bytes.requests.empty());
}

TEST(CryptoRandomTest, DrawsAreLittleEndianWithRejectionAboveTheLastWholeMultiple) {
  struct Case {
    int min, max;
    std::vector<std::uint32_t> values;  // what the source yields, in order
    int expected;
    std::size_t draws;                  // 4-byte draws consumed
  };
  // A value is rejected when it is at or above 2^32 minus (2^32 mod range); otherwise the result
  // is min plus value mod range. For [-5, 5) the limit is 0xFFFFFFFA: 0xFFFFFFF9 mod 10 is 9 and
  // gives 4, while 0xFFFFFFFA is skipped and the following 3 gives -2. The unused 3 in the first
  // of these two cases would expose a needless second draw.
  const Case cases[] = {
      {0, 1, {0xDEADBEEF}, 0, 1},
      {0, 1000, {0x04030201}, 985, 1},  // 67305985
      {10, 13, {0xFFFFFFFF, 7}, 10 + 1, 2},  // 2^32 mod 3 = 1: only 2^32-1 rejected
      {10, 13, {0xFFFFFFFE}, 12, 1},
      {0, INT_MAX, {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD}, 0x7FFFFFFE, 3},  // 2^32 mod (2^31-1) = 2
      {INT_MIN, INT_MAX, {0xFFFFFFFF, 0xFFFFFFFE}, INT_MAX - 1, 2},      // range 2^32-1
      {INT_MIN, INT_MAX, {0}, INT_MIN, 1},
      {-5, 5, {0xFFFFFFF9, 3}, 4, 1},  // 2^32 mod 10 = 6: limit 0xFFFFFFFA
      {-5, 5, {0xFFFFFFFA, 3}, -5 + 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
    ScriptedBytes bytes;
    for (const std::uint32_t v : c.values) bytes.Queue({v});
    CryptoRandom random(false, bytes.Source());
    EXPECT_EQ(random.Next(c.min, c.max), c.expected);
    // With the pool off each draw is one request, so the request count equals accepted plus
    // rejected draws.
    EXPECT_EQ(bytes.requests.size(), c.draws);
  }
}

TEST(CryptoRandomTest, PoolServes128DrawsPerRefill) {
  ScriptedBytes bytes;
  CryptoRandom random(true, bytes.Source());
  EXPECT_TRUE(random.IsRandomPoolEnabled());
  EXPECT_TRUE(bytes.requests.empty());  // nothing is fetched before the first draw

  // A range of one value still consumes four bytes, unlike an empty range. As 2^32 mod 1 is 0,
  // nothing is rejected, so each call costs exactly one draw and 512 / 4 = 128 calls empty the
  // pool.
  random.Next(0, 1);
  EXPECT_EQ(bytes.requests, std::vector<std::size_t>{512});
  for (int i = 1; i < 128; ++i) random.Next(0, 1);
  EXPECT_EQ(bytes.requests.size(), 1u);
  random.Next(0, 1);  // the 129th
  EXPECT_EQ(bytes.requests, (std::vector<std::size_t>{512, 512}));
}

TEST(CryptoRandomTest, WithoutThePoolEveryDrawFetchesFourBytes) {
  ScriptedBytes bytes;
  CryptoRandom random(false, bytes.Source());
  EXPECT_FALSE(random.IsRandomPoolEnabled());
  for (int i = 0; i < 5; ++i) random.Next(100);
  EXPECT_EQ(bytes.requests, std::vector<std::size_t>(5, 4));
}

TEST(CryptoRandomTest, PooledDrawsReadConsecutiveBytes) {
  ScriptedBytes bytes;  // the counter: 00 01 02 03, 04 05 06 07, ...
  CryptoRandom random(true, bytes.Source());
  // The range is 2^32-1, so the remainder is the drawn value itself, counted up from INT_MIN.
  EXPECT_EQ(random.Next(INT_MIN, INT_MAX), INT_MIN + 0x03020100);
  EXPECT_EQ(random.Next(INT_MIN, INT_MAX), INT_MIN + 0x07060504);
}

TEST(CryptoRandomTest, RequiredBytesBeyondTheBufferAreRefused) {
  for (const bool pool : {false, true}) {
    ScriptedBytes bytes;
    CryptoRandom random(pool, bytes.Source());
    const int size = pool ? CryptoRandom::PoolSize : 4;
    // A request for exactly the buffer size is the largest one accepted; one byte more must throw.
    EXPECT_NO_THROW(Velmora::CryptoRandomProbe::EnsureRandomBuffer(random, size));
    try {
      Velmora::CryptoRandomProbe::EnsureRandomBuffer(random, size + 1);
      ADD_FAILURE();
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.ParamName(), "requiredBytes");
      EXPECT_STREQ(e.what(), "cannot be greater than random buffer");
    }
  }
}

TEST(CryptoRandomTest, AFailingSourceLeavesNoHalfFilledPool) {
  int calls = 0;
  CryptoRandom random(true, [&](std::span<std::uint8_t> buffer) {
    if (++calls == 1) throw std::runtime_error("source down");
    for (auto& b : buffer) b = 0;
  });
  EXPECT_THROW(random.Next(10), std::runtime_error);
  // The failed fill must not count as a filled pool. The second draw has to call the source again,
  // which calls == 2 confirms.
  EXPECT_EQ(random.Next(10), 0);
  EXPECT_EQ(calls, 2);
}

TEST(CryptoRandomTest, SharedBetweenThreadsEveryByteIsUsedOnce) {
  ScriptedBytes bytes;
  CryptoRandom random(true, bytes.Source());
  constexpr int kThreads = 4, kDraws = 128 * 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kDraws; ++i) random.Next(INT_MIN, INT_MAX);
    });
  for (auto& t : threads) t.join();
  // The counter's four-byte groups never form 0xFFFFFFFF, the one value this range rejects, so 4 *
  // 1280 draws need exactly 40 refills. Reading requests without its mutex is fine once the
  // threads are joined.
  EXPECT_EQ(bytes.requests.size(), static_cast<std::size_t>(kThreads * kDraws / 128));
}

// With the real source: every value of a small range turns up about equally
// often. 60000 draws over 6 values, chi-square with 5 degrees of freedom; the
// bound is exceeded by chance about once in ten million runs.
TEST(CryptoRandomTest, SecureDrawsAreUniformOverSmallRanges) {
  CryptoRandom random;
  std::array<int, 6> counts{};
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) {
    const int v = random.Next(-3, 3);
    // These must be fatal assertions, since v + 3 indexes a six-element array next.
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 3);
    ++counts[static_cast<std::size_t>(v + 3)];
  }
  double chi2 = 0;
  for (const int c : counts) chi2 += (c - kDraws / 6.0) * (c - kDraws / 6.0) / (kDraws / 6.0);
  EXPECT_LT(chi2, 40.0);
}

// Over the whole int range: the top four bits split it into 16 equal parts.
TEST(CryptoRandomTest, SecureDrawsCoverTheFullIntRangeEvenly) {
  CryptoRandom random(false);
  std::array<int, 16> counts{};
  constexpr int kDraws = 32000;
  for (int i = 0; i < kDraws; ++i) {
    // Flipping the sign bit maps int order onto unsigned order: INT_MIN becomes 0 and 0 becomes
    // 0x80000000, so the top four bits number the sixteenths from lowest to highest.
    const auto u = static_cast<std::uint32_t>(random.Next(INT_MIN, INT_MAX)) ^ 0x80000000u;
    ++counts[u >> 28];
  }
  double chi2 = 0;
  for (const int c : counts) chi2 += (c - kDraws / 16.0) * (c - kDraws / 16.0) / (kDraws / 16.0);
  EXPECT_LT(chi2, 60.0);  // 15 degrees of freedom; p below 1e-6
}

}  // namespace
