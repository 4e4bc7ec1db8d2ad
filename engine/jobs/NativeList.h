#pragma once

#include <string>

#include "engine/base/ArgumentErrors.h"
#include "engine/jobs/Allocator.h"
#include "engine/jobs/NativeStorage.h"

namespace engine {

namespace native_detail {
struct ListNames {
  static constexpr const char* type = "NativeList";
  static constexpr const char* container = "a list";
};
}  // namespace native_detail

// A growable list of plain values whose storage is shared by every copy of
// the handle: a job record copied into the scheduler appends to the same
// list that its owner reads after completing the job.
//
// Not synchronised. The owner must not touch the list while a job that holds
// it may be running, and frees it with Dispose() once every such job has
// completed. Any use of a list that was disposed (through any copy) or never
// made throws std::logic_error; an index outside [0, Length) throws
// ArgumentOutOfRangeError.
template <typename T>
class NativeList : public native_detail::NativeStorage<T, native_detail::ListNames> {
  using Storage = native_detail::NativeStorage<T, native_detail::ListNames>;

 public:
  // A handle to no list: IsCreated() is false.
  NativeList() = default;

  // An empty list with room for `initialCapacity` items before it grows.
  NativeList(int initialCapacity, Allocator allocator) : Storage(Checked(initialCapacity, allocator)) {
    this->Live().items.reserve(static_cast<std::size_t>(initialCapacity));
  }

  // Items the list holds before its next growth; Add beyond it reallocates.
  int Capacity() const { return static_cast<int>(this->Live().items.capacity()); }

  void Add(const T& value) const { this->Live().items.push_back(value); }
  // Empties the list and keeps its capacity.
  void Clear() const { this->Live().items.clear(); }

 private:
  // The capacity is checked before any storage is made or counted.
  static Allocator Checked(int initialCapacity, Allocator allocator) {
    if (initialCapacity < 0)
      throw ArgumentOutOfRangeError("initialCapacity", "Capacity must not be negative, but was " +
                                                           std::to_string(initialCapacity) + ".");
    return allocator;
  }
};

}  // namespace engine
