#include "engine/input/PointerTracker.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {
// A contact whose source was reused while its Ended report was still due.
constexpr PointerTracker::Source RetiredSource = std::numeric_limits<PointerTracker::Source>::min();
}  // namespace

void PointerTracker::BeginPoll(InputState& state) {
  std::erase_if(contacts_, [](const Contact& c) { return c.phase == TouchPhase::Ended; });
  for (Contact& c : contacts_) {
    if (c.endPending) {
      c.endPending = false;
      c.phase = TouchPhase::Ended;
    } else {
      c.phase = TouchPhase::Stationary;
    }
  }
  if (pointerUpPending_) {
    pointerUpPending_ = false;
    pointerSource_.reset();
    state.pointerUp = true;
    state.pointerHeld = false;
  }
  if (!pointerSource_ && !state.pointerUp) {
    // A press that came while the pointer's previous release was still due.
    for (Contact& c : contacts_) {
      if (!c.adoptPointer) continue;
      c.adoptPointer = false;
      if (c.phase == TouchPhase::Ended) continue;
      pointerSource_ = c.source;
      state.pointerDown = state.pointerHeld = true;
      state.pointerPosition = c.position;
      if (c.endPending) pointerUpPending_ = true;
      break;
    }
  }
}

void PointerTracker::Began(Source source, Vector2 position, InputState& state) {
  if (Contact* existing = Find(source)) {
    if (existing->endPending) return;  // a third change in one frame: the first two are reported
    if (existing->phase != TouchPhase::Ended) {
      Moved(source, position, state);  // a repeated press of a held contact
      return;
    }
    existing->source = RetiredSource;  // its Ended report is still due this frame
  }
  Contact contact;
  contact.source = source;
  contact.fingerId = FreeFingerId();
  contact.position = position;
  contact.phase = TouchPhase::Began;
  if (!pointerSource_ && !pointerUpPending_) {
    if (state.pointerUp) {
      // The pointer was released this frame: the new press waits a frame so
      // that a press and a release never share one.
      contact.adoptPointer = true;
    } else {
      pointerSource_ = source;
      state.pointerDown = state.pointerHeld = true;
      state.pointerPosition = position;
    }
  }
  contacts_.push_back(contact);
}

void PointerTracker::Moved(Source source, Vector2 position, InputState& state) {
  Contact* c = Find(source);
  if (c == nullptr || c->phase == TouchPhase::Ended || c->endPending) return;
  c->position = position;
  if (c->phase == TouchPhase::Stationary) c->phase = TouchPhase::Moved;
  if (pointerSource_ == source && !pointerUpPending_) state.pointerPosition = position;
}

void PointerTracker::Ended(Source source, Vector2 position, InputState& state) {
  Contact* c = Find(source);
  if (c == nullptr || c->phase == TouchPhase::Ended || c->endPending) return;
  c->position = position;
  if (c->phase == TouchPhase::Began) c->endPending = true;
  else c->phase = TouchPhase::Ended;
  if (pointerSource_ != source) return;
  state.pointerPosition = position;
  if (state.pointerDown) {
    pointerUpPending_ = true;  // pressed this frame: the release is reported in the next
  } else {
    pointerSource_.reset();
    state.pointerUp = true;
    state.pointerHeld = false;
  }
}

void PointerTracker::Hover(Source source, Vector2 position, InputState& state) {
  if (Find(source) != nullptr) Moved(source, position, state);
  else if (!pointerSource_) state.pointerPosition = position;
}

void PointerTracker::LetGoOfEverything(InputState& state) {
  std::vector<Source> held;
  for (const Contact& c : contacts_)
    if (c.phase != TouchPhase::Ended && !c.endPending) held.push_back(c.source);
  for (Source s : held) Ended(s, Find(s)->position, state);
}

void PointerTracker::EndPoll(InputState& state) const {
  state.touches.clear();
  for (const Contact& c : contacts_) state.touches.push_back(Touch{c.fingerId, c.position, c.phase});
}

bool PointerTracker::IsHeld(Source source) const {
  const Contact* c = Find(source);
  return c != nullptr && c->phase != TouchPhase::Ended && !c->endPending;
}

std::optional<Vector2> PointerTracker::PositionOf(Source source) const {
  const Contact* c = Find(source);
  if (c == nullptr) return std::nullopt;
  return c->position;
}

PointerTracker::Contact* PointerTracker::Find(Source source) {
  for (Contact& c : contacts_)
    if (c.source == source) return &c;
  return nullptr;
}

const PointerTracker::Contact* PointerTracker::Find(Source source) const {
  for (const Contact& c : contacts_)
    if (c.source == source) return &c;
  return nullptr;
}

int PointerTracker::FreeFingerId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(contacts_.begin(), contacts_.end(), [id](const Contact& c) { return c.fingerId == id; });
    if (!used) return id;
  }
}

}  // namespace engine
