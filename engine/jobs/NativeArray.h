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
class NativeArray {
  static_assert(std::is_trivially_copyable_v<T>, "native containers hold plain values only");

 public:
  // A handle to no array: IsCreated() is false.
  NativeArray() = default;

  // `length` value-initialised items: zero for numbers and the engine's vectors.
  NativeArray(int length, Allocator allocator) {
    if (length < 0)
      throw ArgumentOutOfRangeError("length", "Length must not be negative, but was " + std::to_string(length) + ".");
    block_ = std::make_shared<Block>(allocator, static_cast<std::size_t>(length));
    native_detail::CountCreated(allocator);
  }

  bool IsCreated() const { return block_ != nullptr && !block_->disposed; }

  int Length() const { return static_cast<int>(Live().items.size()); }

  // The handle is const, the shared items are not.
  T& operator[](int index) const {
    Block& b = Live();
    if (index < 0 || static_cast<std::size_t>(index) >= b.items.size())
      throw ArgumentOutOfRangeError("index", "Index " + std::to_string(index) + " is outside an array of length " +
                                                 std::to_string(b.items.size()) + ".");
    return b.items[static_cast<std::size_t>(index)];
  }

  std::span<T> AsSpan() const { return std::span<T>(Live().items); }
  T* begin() const { return Live().items.data(); }
  T* end() const { return Live().items.data() + Live().items.size(); }

  // Frees the storage for every copy of this handle. Call once, after every
  // job holding the array has completed.
  void Dispose() {
    Block& b = Live();
    b.disposed = true;
    std::vector<T>().swap(b.items);
    native_detail::CountDisposed(b.allocator);
    block_.reset();
  }

 private:
  struct Block {
    Block(Allocator kind, std::size_t length) : items(length), allocator(kind) {}
    std::vector<T> items;
    Allocator allocator;
    bool disposed = false;
  };

  Block& Live() const {
    if (!IsCreated()) throw std::logic_error("The NativeArray has been disposed or was never created.");
    return *block_;
  }

  std::shared_ptr<Block> block_;
};

}  // namespace engine
