#include "engine/input/InputTape.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {
namespace {

// Where each field of a frame lies in the tape's fields.
constexpr std::size_t KeysDown = 0, KeysHeld = 1, Axis = 2, Pointer = 3, PointerX = 4, PointerY = 5, TouchCount = 6,
                      FirstTouch = 7, TouchFields = 4, Gravity = FirstTouch + TouchFields * InputFrame::MaxTouches,
                      GravityX = Gravity + 1, GravityY = Gravity + 2, GravityZ = Gravity + 3;
static_assert(GravityZ + 1 == 7 + 4 * InputFrame::MaxTouches + 4);

std::uint64_t ZigZag(std::int64_t v) {
  return v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1u) | 1u : static_cast<std::uint64_t>(v) << 1u;
}
std::int64_t UnZigZag(std::uint64_t z) {
  return (z & 1u) != 0 ? -static_cast<std::int64_t>(z >> 1u) - 1 : static_cast<std::int64_t>(z >> 1u);
}

template <typename Iterator>
std::uint64_t ReadVarint(Iterator& at) {
  std::uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7fu) << shift;
    if ((byte & 0x80u) == 0) return value;
  }
}

}  // namespace

// One stretch in bytes: how many fields changed, each changed field's index
// and its change (zig-zag, seven bits a byte, lowest first), then how many
// frames the stretch lasts (the same way). A finger moving by a pixel is two
// bytes; a field that holds still costs nothing.
struct InputTape::Record {
  // Only the first `size` bytes are ever read, so the rest is left as it is
  // (a record is made for every frame that is recorded).
  std::array<std::uint8_t, 1 + FieldCount * 11 + 10> bytes;
  std::size_t size = 0;
  std::size_t countBytes = 0;

  void Put(std::uint8_t b) { bytes[size++] = b; }
  void PutVarint(std::uint64_t v) {
    while (v >= 0x80u) {
      Put(static_cast<std::uint8_t>((v & 0x7fu) | 0x80u));
      v >>= 7u;
    }
    Put(static_cast<std::uint8_t>(v));
  }
  // Closes a record of `changed` fields with the stretch's frame count.
  void End(std::uint8_t changed, std::size_t count) {
    bytes[0] = changed;
    const std::size_t start = size;
    PutVarint(count);
    countBytes = size - start;
  }
  auto begin() const { return bytes.begin(); }
  auto end() const { return bytes.begin() + static_cast<std::ptrdiff_t>(size); }
};

namespace {

// What a tape's first stretch is written against: a frame with nothing in it.
const auto& IdleFields() {
  static const auto idle = [] {
    InputFrame frame;
    std::array<std::int64_t, GravityZ + 1> f{};
    f[GravityY] = frame.gravityY;
    return f;
  }();
  return idle;
}

}  // namespace

InputTape::Fields InputTape::FieldsOf(const InputFrame& frame) {
  Fields f{};
  f[KeysDown] = frame.keysDown;
  f[KeysHeld] = frame.keysHeld;
  f[Axis] = frame.axis;
  f[Pointer] = (frame.pointerDown ? 1 : 0) | (frame.pointerUp ? 2 : 0) | (frame.pointerHeld ? 4 : 0);
  f[PointerX] = frame.pointerX;
  f[PointerY] = frame.pointerY;
  const std::size_t touches = std::min(frame.touches.size(), InputFrame::MaxTouches);
  f[TouchCount] = static_cast<std::int64_t>(touches);
  for (std::size_t t = 0; t < touches; ++t) {
    const InputFrame::TouchPoint& p = frame.touches[t];
    std::int64_t* touch = &f[FirstTouch + TouchFields * t];
    touch[0] = p.fingerId;
    touch[1] = static_cast<std::int64_t>(p.phase);
    touch[2] = p.x;
    touch[3] = p.y;
  }
  f[Gravity] = frame.gravityPresent ? 1 : 0;
  f[GravityX] = frame.gravityX;
  f[GravityY] = frame.gravityY;
  f[GravityZ] = frame.gravityZ;
  return f;
}

void InputTape::ToFrame(const Fields& f, InputFrame& frame) {
  frame.keysDown = static_cast<std::uint32_t>(f[KeysDown]);
  frame.keysHeld = static_cast<std::uint32_t>(f[KeysHeld]);
  frame.axis = static_cast<std::int32_t>(f[Axis]);
  frame.pointerDown = (f[Pointer] & 1) != 0;
  frame.pointerUp = (f[Pointer] & 2) != 0;
  frame.pointerHeld = (f[Pointer] & 4) != 0;
  frame.pointerX = static_cast<std::int32_t>(f[PointerX]);
  frame.pointerY = static_cast<std::int32_t>(f[PointerY]);
  // Shrinking keeps the list's memory, so a frame read over and over allocates nothing.
  frame.touches.resize(std::min(static_cast<std::size_t>(f[TouchCount]), InputFrame::MaxTouches));
  for (std::size_t t = 0; t < frame.touches.size(); ++t) {
    InputFrame::TouchPoint& p = frame.touches[t];
    const std::int64_t* touch = &f[FirstTouch + TouchFields * t];
    p.fingerId = static_cast<std::int32_t>(touch[0]);
    p.phase = static_cast<TouchPhase>(touch[1]);
    p.x = static_cast<std::int32_t>(touch[2]);
    p.y = static_cast<std::int32_t>(touch[3]);
  }
  frame.gravityPresent = f[Gravity] != 0;
  frame.gravityX = static_cast<std::int32_t>(f[GravityX]);
  frame.gravityY = static_cast<std::int32_t>(f[GravityY]);
  frame.gravityZ = static_cast<std::int32_t>(f[GravityZ]);
}

InputTape::Record InputTape::Encode(const Fields& before, const Fields& fields, std::size_t count) {
  Record r;
  r.Put(0);
  std::uint8_t changed = 0;
  const auto encode = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (fields[i] == before[i]) continue;
      ++changed;
      r.Put(static_cast<std::uint8_t>(i));
      // Fields are 32-bit, so their difference never overflows.
      r.PutVarint(ZigZag(fields[i] - before[i]));
    }
  };
  encode(0, FirstTouch);
  // The touches' fields are most of a frame's and mostly still (often
  // there is no finger at all): compared as one block first.
  if (!std::equal(fields.begin() + FirstTouch, fields.begin() + Gravity, before.begin() + FirstTouch))
    encode(FirstTouch, Gravity);
  encode(Gravity, FieldCount);
  r.End(changed, count);
  return r;
}

std::size_t InputTape::Decode(Bytes::const_iterator& at, Fields& fields, std::uint8_t* changed,
                              std::size_t* changedCount) {
  const std::uint8_t count = *at++;
  for (std::uint8_t k = 0; k < count; ++k) {
    const std::uint8_t i = *at++;
    if (changed != nullptr) changed[k] = i;
    fields[i] += UnZigZag(ReadVarint(at));
  }
  if (changedCount != nullptr) *changedCount = count;
  return static_cast<std::size_t>(ReadVarint(at));
}

InputTape::ChangeReader::ChangeReader(const InputTape& tape)
    : at_(tape.bytes_.cbegin()), end_(tape.bytes_.cend()), values_(IdleFields()) {}

bool InputTape::ChangeReader::Next() {
  if (at_ == end_) return false;
  count_ = Decode(at_, values_, changed_.data(), &changedCount_);
  return true;
}

InputTape::Reader::Reader(const InputTape& tape) : changes_(tape) {}

bool InputTape::Reader::Next() {
  if (!changes_.Next()) return false;
  ToFrame(changes_.Values(), frame_);
  return true;
}

InputTape::InputTape() : last_(IdleFields()) {}

InputTape::InputTape(std::initializer_list<InputFrame> frames) : InputTape() {
  for (const InputFrame& f : frames) Append(f);
}

InputTape::InputTape(const std::vector<InputFrame>& frames) : InputTape() {
  for (const InputFrame& f : frames) Append(f);
}

void InputTape::Append(const InputFrame& frame, std::size_t count) { AppendFields(FieldsOf(frame), count); }

void InputTape::RepeatLast(std::size_t count) {
  if (count == 0 || stretches_ == 0) return;
  frames_ += count;
  // The last stretch's count is its record's last bytes: written again,
  // over the old ones while it takes as many bytes.
  Record r;
  r.PutVarint(lastCount_ += count);
  if (r.size == lastCountBytes_) {
    std::copy(r.begin(), r.end(), bytes_.end() - static_cast<std::ptrdiff_t>(lastCountBytes_));
    return;
  }
  bytes_.resize(bytes_.size() - lastCountBytes_);
  bytes_.insert(bytes_.end(), r.begin(), r.end());
  lastCountBytes_ = r.size;
}

void InputTape::AppendFields(const Fields& fields, std::size_t count) {
  if (count == 0) return;
  // Encoding compares every field anyway: a record of no changes is the
  // last frame again.
  const Record r = Encode(last_, fields, count);
  if (stretches_ > 0 && r.bytes[0] == 0) {
    RepeatLast(count);
    return;
  }
  Push(r, count);
  last_ = fields;
}

void InputTape::AppendChanges(const Fields& fields, std::span<const std::uint8_t> changed, std::size_t count) {
  if (count == 0) return;
  Record r;
  r.Put(0);
  std::uint8_t n = 0;
  for (const std::uint8_t i : changed) {
    if (fields[i] == last_[i]) continue;
    ++n;
    r.Put(i);
    r.PutVarint(ZigZag(fields[i] - last_[i]));
  }
  if (n == 0 && stretches_ > 0) {
    RepeatLast(count);
    return;
  }
  r.End(n, count);
  Push(r, count);
  for (const std::uint8_t i : changed) last_[i] = fields[i];
}

void InputTape::Push(const Record& r, std::size_t count) {
  frames_ += count;
  bytes_.insert(bytes_.end(), r.begin(), r.end());
  lastCount_ = count;
  lastCountBytes_ = r.countBytes;
  ++stretches_;
}

void InputTape::Append(const InputTape& other) {
  if (&other == this) {
    const InputTape copy = other;
    Append(copy);
    return;
  }
  Fields fields = IdleFields();
  for (auto at = other.bytes_.cbegin(); at != other.bytes_.cend();) {
    const std::size_t count = Decode(at, fields);
    AppendFields(fields, count);
  }
}

void InputTape::Append(InputTape&& other) {
  if (&other == this) {
    Append(static_cast<const InputTape&>(other));
    return;
  }
  if (other.stretches_ == 0) return;
  // Only the first stretch is written against the start of its tape; the
  // rest are written against the stretch before them and move over as they are.
  Fields first = IdleFields();
  auto at = other.bytes_.cbegin();
  const std::size_t count = Decode(at, first);
  other.bytes_.erase(other.bytes_.cbegin(), at);
  AppendFields(first, count);
  if (other.stretches_ > 1) {
    constexpr std::ptrdiff_t Block = 1 << 16;
    while (!other.bytes_.empty()) {
      const auto end = other.bytes_.cbegin() + std::min<std::ptrdiff_t>(Block, std::ssize(other.bytes_));
      bytes_.insert(bytes_.end(), other.bytes_.cbegin(), end);
      other.bytes_.erase(other.bytes_.cbegin(), end);
    }
    frames_ += other.frames_ - count;
    stretches_ += other.stretches_ - 1;
    last_ = other.last_;
    lastCount_ = other.lastCount_;
    lastCountBytes_ = other.lastCountBytes_;
  }
  other.Clear();
}

InputTape InputTape::WithoutFirstFrame() && {
  InputTape rest = std::move(*this);
  Clear();
  if (rest.stretches_ == 0) return rest;
  Bytes& bytes = rest.bytes_;
  --rest.frames_;
  Fields first = IdleFields();
  auto at = bytes.cbegin();
  const std::size_t count = Decode(at, first);
  bytes.erase(bytes.cbegin(), at);
  // The new first stretch is written again against the start of a tape.
  Fields fields = first;
  std::size_t left = count - 1;
  if (left == 0) {
    if (--rest.stretches_ == 0) {
      rest.Clear();
      return rest;
    }
    at = bytes.cbegin();
    left = Decode(at, fields);
    bytes.erase(bytes.cbegin(), at);
  }
  const Record r = Encode(IdleFields(), fields, left);
  bytes.insert(bytes.begin(), r.begin(), r.end());
  if (rest.stretches_ == 1) {
    rest.lastCount_ = left;
    rest.lastCountBytes_ = r.countBytes;
  }
  return rest;
}

void InputTape::Clear() {
  Bytes().swap(bytes_);
  frames_ = 0;
  stretches_ = 0;
  last_ = IdleFields();
  lastCount_ = 0;
  lastCountBytes_ = 0;
}

InputFrame InputTape::First() const {
  Reader reader(*this);
  reader.Next();
  return reader.Frame();
}

std::vector<InputTape::Stretch> InputTape::Stretches() const {
  std::vector<Stretch> stretches;
  stretches.reserve(stretches_);
  for (Reader reader(*this); reader.Next();) stretches.push_back({reader.Frame(), reader.Count()});
  return stretches;
}

std::vector<InputFrame> InputTape::Unrolled() const {
  std::vector<InputFrame> frames;
  frames.reserve(frames_);
  for (Reader reader(*this); reader.Next();) frames.insert(frames.end(), reader.Count(), reader.Frame());
  return frames;
}

}  // namespace engine
