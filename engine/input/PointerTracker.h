#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/input/InputState.h"

namespace engine {

// Turns raw contacts (a mouse button, fingers, a script's finger) into the
// input record's touches and pointer, by the rules every backend shares:
//  - every contact is a touch, with a finger id that stays the same while
//    it is held (the lowest free one when it begins);
//  - the first contact held is the pointer; it follows that contact until
//    it ends, and the next press becomes the pointer only after that;
//  - a contact that begins and ends between two polls is reported over two
//    frames (Began, then Ended), so a quick click or tap is never lost;
//  - a press and a release of the pointer never share a frame: a release in
//    the frame of the press is reported in the next one, and a press in the
//    frame of a release becomes the pointer in the next one.
// A backend calls BeginPoll, then Began/Moved/Ended/Hover for what happened
// since the last poll, in order, then EndPoll; all positions in the
// engine's screen pixels, y up. A source is any number that names one
// contact for as long as it is held. Main thread only.
class PointerTracker {
 public:
  using Source = std::int64_t;

  // Ages last frame's contacts: a Began becomes Stationary, an Ended goes,
  // a release or a press held back for this frame is reported.
  void BeginPoll(InputState& state);
  // No contact and no release due: a poll with nothing new would only
  // empty the state's touches.
  bool Idle() const { return contacts_.empty() && !pointerUpPending_; }
  void Began(Source source, Vector2 position, InputState& state);
  void Moved(Source source, Vector2 position, InputState& state);
  void Ended(Source source, Vector2 position, InputState& state);
  // A source that may not be pressed moved (the mouse): a contact it holds
  // moves; else, while no contact holds the pointer, the pointer's
  // position follows it (hovering).
  void Hover(Source source, Vector2 position, InputState& state);
  // Ends every contact still held (focus loss).
  void LetGoOfEverything(InputState& state);
  // Writes the touches of this frame.
  void EndPoll(InputState& state) const;

  // The source is held: it began and has not ended.
  bool IsHeld(Source source) const;
  // Where the source's contact is, while the tracker knows it.
  std::optional<Vector2> PositionOf(Source source) const;

 private:
  struct Contact {
    Source source = 0;
    int fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
    bool endPending = false;    // ended in the frame it began: Ended next frame
    bool adoptPointer = false;  // pressed while the pointer's release was due
  };

  Contact* Find(Source source);
  const Contact* Find(Source source) const;
  int FreeFingerId() const;

  std::vector<Contact> contacts_;
  std::optional<Source> pointerSource_;  // the contact the pointer follows
  bool pointerUpPending_ = false;
};

}  // namespace engine
