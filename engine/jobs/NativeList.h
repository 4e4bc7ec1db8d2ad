#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ArgumentErrors.h"
#include "engine/jobs/Allocator.h"

namespace engine {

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
class NativeList {
  static_assert(std::is_trivially_copyable_v<T>, "native containers hold plain values only");

 public:
  // A handle to no list: IsCreated() is false.
  NativeList() = default;

  // An empty list with room for `initialCapacity` items before it grows.
  NativeList(int initialCapacity, Allocator allocator) {
    if (initialCapacity < 0)
      throw ArgumentOutOfRangeError("initialCapacity", "Capacity must not be negative, but was " +
                                                           std::to_string(initialCapacity) + ".");
    block_ = std::make_shared<Block>(allocator);
    block_->items.reserve(static_cast<std::size_t>(initialCapacity));
    native_detail::CountCreated(allocator);
  }

  bool IsCreated() const { return block_ != nullptr && !block_->disposed; }

  int Length() const { return static_cast<int>(Live().items.size()); }
  // Items the list holds before its next growth; Add beyond it reallocates.
  int Capacity() const { return static_cast<int>(Live().items.capacity()); }

  void Add(const T& value) const { Live().items.push_back(value); }
  // Empties the list and keeps its capacity.
  void Clear() const { Live().items.clear(); }

  // The handle is const, the shared items are not.
  T& operator[](int index) const {
    Block& b = Live();
    if (index < 0 || static_cast<std::size_t>(index) >= b.items.size())
      throw ArgumentOutOfRangeError("index", "Index " + std::to_string(index) + " is outside a list of length " +
                                                 std::to_string(b.items.size()) + ".");
    return b.items[static_cast<std::size_t>(index)];
  }

  // A view of the items, valid until the next Add or Dispose.
  std::span<T> AsSpan() const { return std::span<T>(Live().items); }
  T* begin() const { return Live().items.data(); }
  T* end() const { return Live().items.data() + Live().items.size(); }

  // Frees the storage for every copy of this handle. Call once, after every
  // job holding the list has completed.
  void Dispose() {
    Block& b = Live();
    b.disposed = true;
    std::vector<T>().swap(b.items);
    native_detail::CountDisposed(b.allocator);
    block_.reset();
  }

 private:
  struct Block {
    explicit Block(Allocator kind) : allocator(kind) {}
    std::vector<T> items;
    Allocator allocator;
    bool disposed = false;
  };

  Block& Live() const {
    if (!IsCreated()) throw std::logic_error("The NativeList has been disposed or was never created.");
    return *block_;
  }

  std::shared_ptr<Block> block_;
};

}  // namespace engine
