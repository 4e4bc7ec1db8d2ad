#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace Velmora {

// A closed float interval [Min, Max] that keeps its centre and widths
// precomputed, so hot paths read them without arithmetic.
//
// `Create(from, to)` accepts the bounds in either order: Min and Max are
// always ordered, while Width (and the hidden half width) keep the sign of the
// argument order, so Create(5, 1) has Min 1, Max 5, Center 3 and Width -4.
// A default-constructed range is all zeros. Values are immutable once made
// and safe to copy to and use on any thread.
class Rangef {
 public:
  class Pieces;

  constexpr Rangef() = default;

  // The only way to make a non-zero range.
  static Rangef Create(float from, float to);

  float Min() const { return from_; }
  float Max() const { return to_; }
  float Center() const { return center_; }
  float Width() const { return width_; }

  // Cuts the range at one point. A point equal to Min or Max leaves the whole
  // range as one piece; an inner point gives [Min, splitAt] then
  // [splitAt, Max]. Throws engine::ArgumentOutOfRangeError (parameter
  // "splitAt") when the point lies outside [Min, Max] or is NaN.
  Pieces Split(float splitAt) const;

  // Removes the interval between `from` and `to` (either order) and returns
  // what is left, left piece first: one or two pieces, never none. An
  // interval covering the whole range, or lying wholly outside it, leaves the
  // whole range. Equal bounds are a one-point Split, with its range check.
  // Throws like Split(splitAt) when a bound is NaN.
  Pieces Split(float from, float to) const;

  // Split(center - fullWidth / 2, center + fullWidth / 2).
  Pieces SplitByWidth(float center, float fullWidth) const;
  // Split(center - halfWidth, center + halfWidth).
  Pieces SplitByHalfWidth(float center, float halfWidth) const;

  // Equal when both bounds compare equal as floats (+0 equals -0, NaN equals
  // nothing); centre and widths take no part.
  bool Equals(const Rangef& other) const { return from_ == other.from_ && to_ == other.to_; }
  bool operator==(const Rangef& other) const { return Equals(other); }

  // FNV-1 over the bit patterns of the two bounds, in 32-bit wrap-around
  // arithmetic; both zeros hash as 0 so that equal ranges hash alike.
  std::int32_t GetHashCode() const;

  // "[Min - Max]" with each bound in the general float format, e.g. "[1.5 - 3.5]".
  std::string ToString() const;

 private:
  float center_ = 0.0f;
  float width_ = 0.0f;
  float halfWidth_ = 0.0f;
  float from_ = 0.0f;
  float to_ = 0.0f;
};

// The result of a split: one or two ranges, left to right, held inline. A
// split runs once per platform row on the generation worker, so its result
// must not touch the heap.
class Rangef::Pieces {
 public:
  constexpr Pieces() = default;
  explicit Pieces(Rangef only) : items_{only, Rangef{}}, count_(1) {}
  Pieces(Rangef left, Rangef right) : items_{left, right}, count_(2) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Valid for index < size().
  const Rangef& operator[](std::size_t index) const { return items_[index]; }
  const Rangef* begin() const { return items_.data(); }
  const Rangef* end() const { return items_.data() + count_; }

  bool operator==(const Pieces& other) const;

 private:
  std::array<Rangef, 2> items_{};
  std::size_t count_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Rangef& range);

}  // namespace Velmora

template <>
struct std::hash<Velmora::Rangef> {
  std::size_t operator()(const Velmora::Rangef& range) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(range.GetHashCode()));
  }
};
