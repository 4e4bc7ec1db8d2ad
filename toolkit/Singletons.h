#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/base/ArgumentErrors.h"
#include "toolkit/KLogger.h"

namespace Velmora {

// The process-wide registry from a class to its one live instance: components
// register themselves when they come into being and remove themselves when
// they go, and other code fetches "the" instance of a class by naming it.
//
// Keys are the exact run-time class of the stored object (typeid(*o)): no
// base classes, at most one entry per class, and a lookup finds only the
// class it names. References are non-owning; the registry does not notice a
// destruction, so every component that can be destroyed while the process
// runs calls Remove(this) at its destruction.
//
// Main thread only; no locks.
class Singletons {
 public:
  static constexpr std::string_view alreadySetText = "{0} singleton is set already.";
  static constexpr std::string_view setText = "{0} singleton set.";
  static constexpr std::string_view couldNotFindText = "Could not find singleton of {0}!";
  static constexpr std::string_view removedText = "{0} singleton removed.";
  static constexpr std::string_view notSetRemoveText = "{0} singleton isn't set, but was tried to remove it.";

  Singletons() = delete;

  // Registers `o` under its exact run-time class. Returns true when it stored
  // the entry; false, with a warning, when the class already has one (the
  // existing entry is kept, whichever instance it holds). `o` is not null.
  template <typename T>
    requires std::is_polymorphic_v<T>
  static bool Set(T* o) {
    Check(o);
    return SetEntry(typeid(*o), dynamic_cast<void*>(o));
  }

  // Whether an entry exists for exactly that type. Logs nothing.
  static bool Has(std::type_index type);
  // Has() of the exact run-time class of `o`, which is not null. Logs nothing.
  template <typename T>
    requires std::is_polymorphic_v<T>
  static bool Has(const T* o) {
    Check(o);
    return Has(std::type_index(typeid(*o)));
  }
  template <typename T>
  static bool Has() {
    // Asked every frame: the answer is kept for T until the registry next
    // changes, as Get's is.
    static std::uint64_t seenVersion = ~std::uint64_t{0};
    static bool seen = false;
    if (seenVersion != version_) {
      seen = Has(std::type_index(typeid(T)));
      seenVersion = version_;
    }
    return seen;
  }

  // The instance registered under exactly T, or null after logging an error
  // when there is none. An instance registered under a class derived from T
  // is not found. The pointer is valid while the entry is.
  template <typename T>
    requires std::is_polymorphic_v<T>
  static T* Get() {
    // Asked every frame: the answer is kept for T until the registry next
    // changes, so a lookup does not hash the class's name each time. A
    // missing entry is looked up (and logged) every time.
    static std::uint64_t seenVersion = ~std::uint64_t{0};
    static void* seen = nullptr;
    if (seenVersion != version_ || seen == nullptr) {
      seen = GetEntry(typeid(T));
      seenVersion = version_;
    }
    // Stored pointers address the most-derived object, and the entry's class
    // is exactly T, so the cast back is exact.
    return static_cast<T*>(seen);
  }

  // Deletes the entry of the exact run-time class of `o`, whichever instance
  // it holds (by class, not identity); a warning when there is none. `o` is
  // not null.
  template <typename T>
    requires std::is_polymorphic_v<T>
  static void Remove(const T* o) {
    Check(o);
    RemoveEntry(typeid(*o));
  }

  // Forgets every entry without logging. For tests and a process reset only:
  // the game's components rely on their own Remove calls.
  static void Clear();

 private:
  static void Check(const void* o) {
    if (o == nullptr) throw engine::ArgumentError("The object cannot be null.", "o");
  }
  static bool SetEntry(const std::type_info& type, void* object);
  static void* GetEntry(const std::type_info& type);
  static void RemoveEntry(const std::type_info& type);

  static std::unordered_map<std::type_index, void*>& Entries();
  // Changes with every entry set or removed, and with Clear.
  static inline std::uint64_t version_ = 0;
  static const KLogger& Logger();
};

}  // namespace Velmora
