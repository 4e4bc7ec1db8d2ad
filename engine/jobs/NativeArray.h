#pragma once

#include <string>

#include "engine/base/ArgumentErrors.h"
#include "engine/jobs/Allocator.h"
#include "engine/jobs/NativeStorage.h"

namespace engine {

namespace native_detail {
struct ArrayNames {
  static constexpr const char* type = "NativeArray";
  static constexpr const char* container = "an array";
};
}  // namespace native_detail

// A fixed-length array of plain values, zero-filled at creation, whose
// storage is shared by every copy of the handle: a job record copied into
// the scheduler writes to the same array that its owner reads afterwards.
//
// Not synchronised. The owner must not touch the array while a job that
// holds it may be running, and frees it with Dispose() once every such job
// has completed. Any use of an array that was disposed (through any copy) or
// never made throws std::logic_error; an index outside [0, Length) throws
// ArgumentOutOfRangeError.
template <typename T>
class NativeArray : public native_detail::NativeStorage<T, native_detail::ArrayNames> {
  using Storage = native_detail::NativeStorage<T, native_detail::ArrayNames>;

 public:
  // A handle to no array: IsCreated() is false.
  NativeArray() = default;

  // `length` value-initialised items: zero for numbers and the engine's vectors.
  NativeArray(int length, Allocator allocator) : Storage(Checked(length, allocator)) {
    this->Live().items.resize(static_cast<std::size_t>(length));
  }

 private:
  // The length is checked before any storage is made or counted.
  static Allocator Checked(int length, Allocator allocator) {
    if (length < 0)
      throw ArgumentOutOfRangeError("length", "Length must not be negative, but was " + std::to_string(length) + ".");
    return allocator;
  }
};

}  // namespace engine
