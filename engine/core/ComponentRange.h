#pragma once

#include <cstddef>

namespace engine {

// The components of one type on an entity, as Entity::GetComponents hands
// them out: a view of the entity's own index, so asking costs no
// allocation. Valid until a component is added to that entity; copy the
// pointers out first to add components while going through them.
template <typename T>
class ComponentRange {
 public:
  class Iterator {
   public:
    explicit Iterator(void* const* at) : at_(at) {}
    T* operator*() const { return static_cast<T*>(*at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    void* const* at_;
  };

  ComponentRange(void* const* first, std::size_t count) : first_(first), count_(count) {}

  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return Iterator(first_ + count_); }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  T* operator[](std::size_t i) const { return static_cast<T*>(first_[i]); }

 private:
  void* const* first_;
  std::size_t count_;
};

}  // namespace engine
