#include "toolkit/extensions/CollectionExts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Random.h"

namespace {

using Velmora::CollectionExts;

// Hands out scripted bytes, recording each request's size; running out of
// script is a test failure.
struct ScriptedBytes {
  std::deque<std::uint8_t> script;
  std::vector<std::size_t> requests;

  Velmora::ByteSource Source() {
    return [this](std::span<std::uint8_t> buffer) {
      requests.push_back(buffer.size());
      for (auto& b : buffer) {
        if (script.empty()) throw std::logic_error("byte script ran out");
        b = script.front();
        script.pop_front();
      }
    };
  }
};

// ---- RandomElement ----

TEST(CollectionExtsTest, RandomElementOfOneElementIsThatElement) {
  const std::vector<std::string> one{"only"};
  EXPECT_EQ(CollectionExts::RandomElement(one), "only");
}

TEST(CollectionExtsTest, RandomElementOfAnEmptyListIsAnArgumentError) {
  const std::vector<int> none;
  try {
    CollectionExts::RandomElement(none);
    ADD_FAILURE();
  } catch (const engine::ArgumentError& e) {
    EXPECT_EQ(e.ParamName(), "list");
    EXPECT_STREQ(e.what(), "Cannot pick a random element of an empty list.");
  }
}

TEST(CollectionExtsTest, RandomElementReachesEveryElementAndNothingElse) {
  engine::Random::InitState(1234);
  const std::array<char, 4> list{'a', 'b', 'c', 'd'};
  std::map<char, int> seen;
  for (int i = 0; i < 400; ++i) ++seen[CollectionExts::RandomElement(list)];
  EXPECT_EQ(seen.size(), 4u);
  for (const auto& [element, count] : seen) EXPECT_GT(count, 50) << element;
}

TEST(CollectionExtsTest, RandomElementFollowsTheEngineGenerator) {
  const std::vector<int> list{10, 20, 30, 40, 50, 60, 70};
  engine::Random::InitState(99);
  std::vector<int> picks;
  for (int i = 0; i < 20; ++i) picks.push_back(CollectionExts::RandomElement(list));
  engine::Random::InitState(99);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list[static_cast<std::size_t>(engine::Random::Range(0, 7))], picks[i]);
}

// ---- Shuffle ----

TEST(CollectionExtsTest, ShuffleRejectsExactlyTheBiasedBytes) {
  struct Case {
    std::vector<int> list;
    std::vector<std::uint8_t> bytes;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // n = 3: only 255 is rejected (255 mod 3 = 0); 254 mod 3 = 2 swaps 2 with 2.
      // n = 2 then: 254 and 255 are rejected (255 mod 2 = 1); 253 mod 2 = 1.
      {{1, 2, 3}, {255, 254, 254, 255, 253}, {1, 2, 3}},
      // n = 3: 1 swaps places 1 and 2; n = 2: 0 swaps places 0 and 1.
      {{1, 2, 3}, {1, 0}, {3, 1, 2}},
      // n = 2: 254 and 255 rejected, 0 swaps the two.
      {{1, 2}, {254, 255, 0}, {2, 1}},
      {{1, 2}, {252}, {2, 1}},
      {{1, 2}, {253}, {1, 2}},
  };
  for (const Case& c : cases) {
    ScriptedBytes bytes;
    bytes.script.assign(c.bytes.begin(), c.bytes.end());
    std::vector<int> list = c.list;
    CollectionExts::Shuffle(list, bytes.Source());
    EXPECT_EQ(list, c.expected);
    EXPECT_TRUE(bytes.script.empty()) << "bytes left over";
    EXPECT_EQ(bytes.requests, std::vector<std::size_t>(c.bytes.size(), 1));
  }
}

TEST(CollectionExtsTest, ShuffleOfFewerThanTwoElementsDrawsNothing) {
  ScriptedBytes bytes;
  std::vector<int> none;
  std::vector<int> one{7};
  CollectionExts::Shuffle(none, bytes.Source());
  CollectionExts::Shuffle(one, bytes.Source());
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_TRUE(bytes.requests.empty());
}

TEST(CollectionExtsTest, ShuffleWorksOnAnyIndexableList) {
  std::array<std::string, 5> array{"a", "b", "c", "d", "e"};
  std::deque<int> deque{1, 2, 3, 4, 5, 6};
  std::vector<bool> bits{true, false, false, false};
  std::vector<std::unique_ptr<int>> owners;
  for (int i = 0; i < 5; ++i) owners.push_back(std::make_unique<int>(i));

  CollectionExts::Shuffle(array);
  CollectionExts::Shuffle(deque);
  CollectionExts::Shuffle(std::span(array).first(3));
  CollectionExts::Shuffle(bits);
  CollectionExts::Shuffle(owners);

  std::sort(array.begin(), array.end());
  EXPECT_EQ(array, (std::array<std::string, 5>{"a", "b", "c", "d", "e"}));
  std::sort(deque.begin(), deque.end());
  EXPECT_EQ(deque, (std::deque<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 1);
  std::set<int> values;
  for (const auto& p : owners) {
    ASSERT_NE(p, nullptr);
    values.insert(*p);
  }
  EXPECT_EQ(values, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(CollectionExtsTest, ShuffleOfMoreThan255ElementsUsesWideDrawsAndEnds) {
  // 300 elements: places 300 down to 256 draw four bytes each, 255 down to 2
  // one byte each. The first wide draw is the rejected 0xFFFFFFFF
  // (2^32 mod 300 = 196, so the limit is 2^32 - 196), the next ones pick 0.
  ScriptedBytes bytes;
  for (int i = 0; i < 4; ++i) bytes.script.push_back(0xFF);
  for (int i = 0; i < 45 * 4; ++i) bytes.script.push_back(0);
  for (int i = 0; i < 254; ++i) bytes.script.push_back(0);
  std::vector<int> list(300);
  std::iota(list.begin(), list.end(), 0);
  CollectionExts::Shuffle(list, bytes.Source());

  std::vector<std::size_t> expectedRequests(46, 4);
  expectedRequests.insert(expectedRequests.end(), 254, 1);
  EXPECT_EQ(bytes.requests, expectedRequests);
  EXPECT_TRUE(bytes.script.empty());
  // Always k = 0: each place from the back takes what sits at the front, so
  // the list ends rotated left by one.
  std::vector<int> expected(300);
  for (int i = 0; i < 300; ++i) expected[static_cast<std::size_t>(i)] = (i + 1) % 300;
  EXPECT_EQ(list, expected);
}

TEST(CollectionExtsTest, ShuffleOfALongListWithTheSecureSourceIsAPermutation) {
  std::vector<int> list(1000);
  std::iota(list.begin(), list.end(), 0);
  CollectionExts::Shuffle(list);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(1000);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(sorted, identity);
  EXPECT_NE(list, identity);  // one chance in 1000! of failing
}

// All six orders of three elements come up about equally often: 60000
// shuffles, chi-square with 5 degrees of freedom, exceeded by chance about
// once in ten million runs.
TEST(CollectionExtsTest, SecureShuffleOfThreeIsUniformOverTheSixOrders) {
  std::map<std::array<int, 3>, int> counts;
  constexpr int kShuffles = 60000;
  for (int i = 0; i < kShuffles; ++i) {
    std::array<int, 3> list{0, 1, 2};
    CollectionExts::Shuffle(list);
    ++counts[list];
  }
  ASSERT_EQ(counts.size(), 6u);
  double chi2 = 0;
  for (const auto& [order, c] : counts) chi2 += (c - kShuffles / 6.0) * (c - kShuffles / 6.0) / (kShuffles / 6.0);
  EXPECT_LT(chi2, 40.0);
}

}  // namespace
