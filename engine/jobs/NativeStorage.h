#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/ArgumentErrors.h"
#include "engine/jobs/Allocator.h"

namespace engine::native_detail {

// What the native containers share: plain values in storage that every copy
// of a handle refers to, checked access, and one Dispose for all copies.
// NativeArray and NativeList add how the storage is made and grown; `Names`
// gives their names for error messages (static `type` and `container`).
template <typename T, typename Names>
class NativeStorage {
  static_assert(std::is_trivially_copyable_v<T>, "native containers hold plain values only");

 public:
  bool IsCreated() const { return block_ != nullptr && !block_->disposed; }

  int Length() const { return static_cast<int>(Live().items.size()); }

  // The handle is const, the shared items are not.
  T& operator[](int index) const {
    Block& b = Live();
    if (index < 0 || static_cast<std::size_t>(index) >= b.items.size())
      throw ArgumentOutOfRangeError("index", "Index " + std::to_string(index) + " is outside " + Names::container +
                                                 " of length " + std::to_string(b.items.size()) + ".");
    return b.items[static_cast<std::size_t>(index)];
  }

  // A view of the items, valid until the storage changes size or is disposed.
  std::span<T> AsSpan() const { return std::span<T>(Live().items); }
  T* begin() const { return Live().items.data(); }
  T* end() const { return Live().items.data() + Live().items.size(); }

  // Frees the storage for every copy of this handle. Call once, after every
  // job holding it has completed.
  void Dispose() {
    Block& b = Live();
    b.disposed = true;
    std::vector<T>().swap(b.items);
    CountDisposed(b.allocator);
    block_.reset();
  }

 protected:
  struct Block {
    explicit Block(Allocator kind) : allocator(kind) {}
    std::vector<T> items;
    Allocator allocator;
    bool disposed = false;
  };

  NativeStorage() = default;
  explicit NativeStorage(Allocator allocator) : block_(std::make_shared<Block>(allocator)) { CountCreated(allocator); }

  Block& Live() const {
    if (!IsCreated()) throw std::logic_error(std::string("The ") + Names::type + " has been disposed or was never created.");
    return *block_;
  }

 private:
  std::shared_ptr<Block> block_;
};

}  // namespace engine::native_detail
