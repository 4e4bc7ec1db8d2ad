#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <queue>
#include <utility>

namespace Velmora {

// A pool of reusable objects of one type: objects handed back with Add are
// held, oldest first, up to a capacity, and handed out again by Get before
// new ones are made. The owner's four callbacks make, park, unpark and
// dispose of objects, so the pool knows nothing about T (which may be a
// handle, a value or a move-only owner such as std::unique_ptr).
//
// Capacity: a positive n keeps at most n objects. Zero and every negative
// value, the default -1 included, keep nothing: every Add goes to Remove and
// every Get creates. Negative does not mean unbounded.
//
// The owner sets all four callbacks before the first Add or Get; the pool
// checks nothing (an unset callback throws std::bad_function_call when
// called). Not synchronised: one thread.
template <typename T>
class ObjectPool {
  // Objects waiting to be reused, oldest at the front. A deque grows in
  // blocks, so no room is reserved up front for `capacity` objects.
  std::queue<T, std::deque<T>> pooledObjects;

 public:
  // Makes an object when the queue is empty.
  std::function<T()> Create;
  // Called when an object is accepted into the pool; the object is queued in
  // whatever state it leaves it.
  std::function<void(T&)> Enter;
  // Called when an object is handed out, from the queue or fresh from Create.
  std::function<void(T&)> Leave;
  // Called for an object that Add refuses; the object is the callback's to
  // dispose of.
  std::function<void(T)> Remove;

  explicit ObjectPool(int maxQueued = -1) : capacity(maxQueued) {}

  // Offers an object back. Returns true when it was queued (after Enter),
  // false when the pool is full and it went to Remove. Does not check whether
  // `obj` is already queued.
  bool Add(T obj) {
    if (static_cast<long long>(pooledObjects.size()) >= static_cast<long long>(capacity)) {
      Remove(std::move(obj));
      return false;
    }
    Enter(obj);
    pooledObjects.push(std::move(obj));
    return true;
  }

  // Takes out the oldest queued object, or a new one from Create, and passes
  // it through Leave. The caller owns what it gets.
  T Get() {
    T obj = pooledObjects.empty() ? Create() : TakeFront();
    Leave(obj);
    return obj;
  }

  // Objects queued now.
  std::size_t Count() const { return pooledObjects.size(); }
  int Capacity() const { return capacity; }

 private:
  T TakeFront() {
    T obj = std::move(pooledObjects.front());
    pooledObjects.pop();
    return obj;
  }

  int capacity;
};

}  // namespace Velmora
