#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"

namespace engine {

enum class Key { Escape, Left, Right, A, D, Space, Return, P };
// How many keys there are (Key values run from 0 to KeyCount - 1).
inline constexpr int KeyCount = 8;

// A set of keys, as bits: filled every frame by a backend, so it keeps no
// nodes to allocate. Bit k is Key(k), as in a recorded input frame.
class KeySet {
 public:
  static constexpr std::uint32_t kAll = (1u << KeyCount) - 1;
  // The keys whose bits are set; bits past the last key are ignored.
  static KeySet FromBits(std::uint32_t bits) {
    KeySet set;
    set.bits_ = bits & kAll;
    return set;
  }
  std::uint32_t Bits() const { return bits_; }
  bool contains(Key key) const { return (bits_ & Bit(key)) != 0; }
  void insert(Key key) { bits_ |= Bit(key); }
  void erase(Key key) { bits_ &= ~Bit(key); }
  void clear() { bits_ = 0; }
  bool empty() const { return bits_ == 0; }

 private:
  static std::uint32_t Bit(Key key) {
    const auto k = static_cast<unsigned>(key);
    return k < static_cast<unsigned>(KeyCount) ? 1u << k : 0u;
  }
  std::uint32_t bits_ = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // pixels, origin at the bottom left, y up
  TouchPhase phase = TouchPhase::Began;
};

// The gravity sensor as the game sees it: the gravity vector in the
// device's own frame, in g (length 1 at rest). `enabled` and
// `updateInterval` are what the game asked for (RequestGravitySensor);
// `present` and `gravity` are what the backend found.
struct GravitySensor {
  bool present = false;
  bool enabled = false;
  float updateInterval = 0.0f;
  Vector3 gravity{0.0f, -1.0f, 0.0f};
};

// What the player did, as of the last poll. Written only by an input backend
// at the start of a frame; everything else reads it, except that whoever
// handles an event first may consume it (pointerConsumed, ConsumeKeyDown)
// and the game asks for the gravity sensor (RequestGravitySensor).
class InputState {
 public:
  // ---- read by the game ----
  int TouchCount() const { return static_cast<int>(touches.size()); }
  const Touch& GetTouch(int index) const { return touches.at(static_cast<std::size_t>(index)); }
  // The key went down during this frame (Escape is the back key).
  bool GetKeyDown(Key key) const { return keysDown.contains(key); }
  bool GetKey(Key key) const { return keysHeld.contains(key); }
  // A smoothed axis in [-1, 1]; "Horizontal" is the only one. Unknown names read 0.
  float GetAxis(std::string_view name) const { return name == "Horizontal" ? horizontal : 0.0f; }
  const GravitySensor& Gyro() const { return gyro; }
  // Asks the backend to run the gravity sensor, reading it about every
  // `updateInterval` seconds (0: as often as it can), from the next poll;
  // a sensor that is not wanted is closed (it costs battery on a phone).
  void RequestGravitySensor(bool enabled, float updateInterval = 0.0f) {
    gyro.enabled = enabled;
    gyro.updateInterval = updateInterval;
  }

  // The pointer (mouse or first finger) as the UI and world picking see it.
  bool pointerDown = false;      // went down this frame
  bool pointerUp = false;        // went up this frame
  bool pointerHeld = false;
  Vector2 pointerPosition;       // pixels, y up
  // Set when the UI took this frame's pointer event; world taps then ignore it.
  bool pointerConsumed = false;

  // Takes this frame's press of `key` for whoever handled it first (an
  // overlay closing on the back key), so GetKeyDown reads false for every
  // later reader in the frame. The key still reads as held.
  void ConsumeKeyDown(Key key) { keysDown.erase(key); }

  // ---- written by backends ----
  std::vector<Touch> touches;
  KeySet keysDown;
  KeySet keysHeld;
  float horizontal = 0.0f;
  GravitySensor gyro;

  // Forgets the per-frame events; held state stays.
  void BeginFrame() {
    keysDown.clear();
    pointerDown = pointerUp = false;
  }
};

}  // namespace engine
