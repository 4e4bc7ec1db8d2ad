#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Random.h"
#include "toolkit/SecureBytes.h"

namespace Velmora {

// Any list with a count, indexed read and indexed write: std::vector,
// std::array, std::deque, std::span, built-in arrays.
template <typename L>
concept IndexableList = std::ranges::random_access_range<L> && std::ranges::sized_range<L> &&
                        requires(L& list, std::size_t i) { list[i] = std::move(list[i]); };

// The element type of a list (bool for std::vector<bool>, not its proxy).
template <typename L>
using ListValue = std::ranges::range_value_t<std::remove_reference_t<L>>;

// Random picks and shuffles on indexable lists. No state of its own.
class CollectionExts {
 public:
  CollectionExts() = delete;

  // One element chosen with the engine's global generator
  // (engine::Random::Range(0, count)), so main thread only. Throws
  // engine::ArgumentError naming "list" when the list is empty.
  template <IndexableList L>
  static ListValue<L> RandomElement(const L& list) {
    const std::size_t count = std::size(list);
    if (count == 0) throw engine::ArgumentError("Cannot pick a random element of an empty list.", "list");
    if (count > static_cast<std::size_t>(INT_MAX))
      throw engine::ArgumentError("The list is too long to pick from with an int index.", "list");
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(count)))];
  }

  // Permutes the list in place, every order equally likely: Fisher-Yates
  // from the back, indices from a fresh secure byte source per call. A list
  // of fewer than two elements is left as it is and draws nothing. Any
  // thread, for a list that only the caller touches.
  template <IndexableList L>
  static void Shuffle(L&& list) {
    Shuffle(std::forward<L>(list), SecureBytes::Source());
  }

  // The same with bytes from `source`; for tests.
  //
  // While at most 255 elements remain to place, each index is one byte b,
  // drawn again while b >= 255 - (255 mod n) so that b mod n is unbiased. A
  // byte cannot index past 255 (for n = 256 the rule rejects every byte), so
  // longer lists draw a little-endian 32-bit value r for those first places,
  // again while r >= 2^32 - (2^32 mod n).
  template <IndexableList L>
  static void Shuffle(L&& list, const ByteSource& source) {
    std::size_t n = std::size(list);
    while (n > 1) {
      const std::size_t k = n <= 255 ? ByteIndex(n, source) : WideIndex(n, source);
      --n;
      // Read both, then write both (k may equal n).
      ListValue<L> first = std::move(list[k]);
      ListValue<L> second = std::move(list[n]);
      list[k] = std::move(second);
      list[n] = std::move(first);
    }
  }

 private:
  static std::size_t ByteIndex(std::size_t n, const ByteSource& source) {
    std::uint8_t b = 0;
    do {
      source(std::span<std::uint8_t>(&b, 1));
    } while (b >= 255 - (255 % n));
    return b % n;
  }

  static std::size_t WideIndex(std::size_t n, const ByteSource& source) {
    constexpr std::uint64_t span32 = std::uint64_t{1} << 32;
    // (A 32-bit size_t can never be too long.)
    if constexpr (sizeof(std::size_t) > 4) {
      if (n > span32) throw engine::ArgumentError("The list is too long to shuffle.", "list");
    }
    const std::uint64_t limit = span32 - span32 % n;
    std::uint64_t r = 0;
    do {
      std::uint8_t bytes[4] = {};
      source(bytes);
      r = std::uint64_t{bytes[0]} | std::uint64_t{bytes[1]} << 8 | std::uint64_t{bytes[2]} << 16 |
          std::uint64_t{bytes[3]} << 24;
    } while (r >= limit);
    return static_cast<std::size_t>(r % n);
  }
};

}  // namespace Velmora
