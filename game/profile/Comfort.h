#pragma once

#include <string_view>

namespace dropshaft {

// The player's comfort settings, kept beside the nine settings in the same
// preference store under keys of their own ("reducedMotion", "largerText";
// 1 or 0, absent reads as off). Loaded at first use; a setter stores the
// value and flushes at once. Neither shapes play: reduced motion takes the
// view's shake, the flashes and the ball's squash away, larger text scales
// every caption; haptics ("haptics", absent: on unless reduced motion) buzz
// the phone. Main thread only.
class Comfort {
 public:
  static constexpr std::string_view kReducedMotionKey = "reducedMotion";
  static constexpr std::string_view kLargerTextKey = "largerText";
  static constexpr std::string_view kHapticsKey = "haptics";
  // How much larger "larger text" draws every caption.
  static constexpr float kLargerTextScale = 1.15f;

  Comfort() = delete;

  static bool ReducedMotion();
  static void SetReducedMotion(bool value);
  static bool LargerText();
  static void SetLargerText(bool value);
  // Buzzes on a lost ball and a new best. Until the player chooses, on
  // unless reduced motion is asked for.
  static bool Haptics();
  static void SetHaptics(bool value);

  // Tests only: the next use loads again from the store in use then.
  static void ForgetForTesting();

 private:
  static void EnsureLoaded();
  static void Store(std::string_view key, bool value);
  static void ApplyTextScale();

  static inline bool loaded_ = false;
  static inline bool reducedMotion_ = false;
  static inline bool largerText_ = false;
  static inline bool hapticsChosen_ = false;
  static inline bool haptics_ = true;
};

}  // namespace dropshaft
