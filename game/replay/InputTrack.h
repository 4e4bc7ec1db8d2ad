#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/InputTape.h"

namespace dropshaft {

// The input of a run as text, one channel per thing the game reads: every
// channel is one integer per frame (a key mask, the axis in its steps, a
// coordinate...), written as the changes from frame to frame.
//
// A channel's text is a row of tokens; a token is an unsigned number in
// base-64 digits (A-Z a-z 0-9 - _ for 0..63), five bits per digit, lowest
// first, with 32 added to every digit but the last. An even number 2k is a
// frame whose value changed by -1, +1, -2, +2, ... for k = 0, 1, 2, 3, ...;
// an odd number 2n+1 is n frames (n at least 1) where the value stays. Every channel
// starts at 0 and covers exactly as many frames as the track. A channel
// that is 0 on every frame is left out.
//
// Channels: keysDown and keysHeld (bit k for key k: Escape, Left, Right, A,
// D, Space, Return, P), axis (1/1000), pointer (1 down, 2 up, 4 held this
// frame), pointerX and pointerY (1/100 pixel, y up), touches (how many),
// touch<i>.finger, touch<i>.phase (0 began, 1 moved, 2 stationary, 3 ended),
// touch<i>.x and touch<i>.y for i from 0 to 9, gravity (1 when a sensor is
// present), gravityX, gravityY and gravityZ (1/10000 g).
class InputTrack {
 public:
  // A run may not be longer than this: two hours at 60 frames a second. Its
  // track holds one frame more, the lead frame read just before it began.
  static constexpr std::size_t MaxFrames = 2 * 60 * 60 * 60;

  // Both ways work stretch by stretch, never frame by frame, so their cost
  // and the memory they take follow how often the input changes.
  static std::map<std::string, std::string> Encode(const engine::InputTape& frames);
  // The same for the track of `lead` and then `frames` (a replay's), without
  // joining them into one tape first.
  static std::map<std::string, std::string> Encode(const engine::InputFrame& lead, const engine::InputTape& frames);

  // The frames of `frameCount` frames held by the channels, or nothing with
  // `error` saying why (an unknown channel, a bad digit, a channel longer or
  // shorter than the track, a value no input can have).
  static std::optional<engine::InputTape> Decode(const std::map<std::string, std::string>& channels,
                                                 std::size_t frameCount, std::string& error);
  // The same for texts held elsewhere (a parsed document's), read where they lie.
  static std::optional<engine::InputTape> DecodeViews(const std::map<std::string, std::string_view>& channels,
                                                      std::size_t frameCount, std::string& error);

  // The channels Encode writes for the track that DecodeViews reads from
  // `channels`, or nothing with the error DecodeViews gives, without making
  // the track: what a reader that keeps a replay as the game would write it
  // needs, at a fraction of reading and writing the track.
  static std::optional<std::map<std::string, std::string>> Canonical(
      const std::map<std::string, std::string_view>& channels, std::size_t frameCount, std::string& error);
};

}  // namespace dropshaft
