#pragma once

#include <cstdint>

namespace engine {

// The `interactable` switch of a widget or a canvas group. It reads and is
// set as a bool, and every change of one, like a widget or group being
// enabled, disabled, activated, deactivated or destroyed, counts towards
// Version. Whoever shows what IsInteractable says (a caption dimmed with its
// button) asks again only when the version moved, instead of walking the
// widget's parents every frame. Moving a widget to another parent is not
// counted: UI trees are built in place. Main thread only.
class InteractableFlag {
 public:
  InteractableFlag(bool on = true) : on_(on) {}  // NOLINT: reads and writes as a bool
  InteractableFlag(const InteractableFlag&) = default;
  InteractableFlag& operator=(const InteractableFlag& other) { return *this = other.on_; }
  InteractableFlag& operator=(bool on) {
    if (on != on_) {
      on_ = on;
      NoteChange();
    }
    return *this;
  }
  operator bool() const { return on_; }  // NOLINT

  // Grows whenever interactability may have changed anywhere.
  static std::uint64_t Version() { return version_; }
  static void NoteChange() { ++version_; }

 private:
  bool on_;
  static inline std::uint64_t version_ = 0;
};

}  // namespace engine
