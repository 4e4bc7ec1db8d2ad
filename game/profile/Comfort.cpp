/*
 * Mirrors the stored comfort switches in static fields. Getters and setters go through
 * EnsureLoaded first, so a later first load can't overwrite a value just set. The text scale is
 * pushed to the engine at the load and again whenever larger text is set.
 */
#include "game/profile/Comfort.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"

namespace dropshaft {
namespace {
bool Read(std::string_view key) { return engine::PlayerPrefs::HasKey(key) && engine::PlayerPrefs::GetInt(key) != 0; }
}  // namespace

void Comfort::EnsureLoaded() {
  if (loaded_) return;
  reducedMotion_ = Read(kReducedMotionKey);
  largerText_ = Read(kLargerTextKey);
  hapticsChosen_ = engine::PlayerPrefs::HasKey(kHapticsKey);
  haptics_ = Read(kHapticsKey);
  loaded_ = true;
  ApplyTextScale();
}

void Comfort::Store(std::string_view key, bool value) {
  engine::PlayerPrefs::SetInt(key, value ? 1 : 0);
  engine::PlayerPrefs::Flush();
}

bool Comfort::ReducedMotion() {
  EnsureLoaded();
  return reducedMotion_;
}

void Comfort::SetReducedMotion(bool value) {
  EnsureLoaded();
  reducedMotion_ = value;
  Store(kReducedMotionKey, value);
}

bool Comfort::LargerText() {
  EnsureLoaded();
  return largerText_;
}

void Comfort::SetLargerText(bool value) {
  EnsureLoaded();
  largerText_ = value;
  Store(kLargerTextKey, value);
  ApplyTextScale();
}

bool Comfort::Haptics() {
  EnsureLoaded();
  // With no stored choice this follows reduced motion as it stands now; after SetHaptics the two
  // are independent.
  return hapticsChosen_ ? haptics_ : !reducedMotion_;
}

void Comfort::SetHaptics(bool value) {
  EnsureLoaded();
  hapticsChosen_ = true;
  haptics_ = value;
  Store(kHapticsKey, value);
}

void Comfort::ApplyTextScale() { engine::Text::SetGlobalScale(largerText_ ? kLargerTextScale : 1.0f); }

// The scale returns to 1 at once, because the next load may come much later.
void Comfort::ForgetForTesting() {
  loaded_ = false;
  largerText_ = false;
  ApplyTextScale();
}

}  // namespace dropshaft
