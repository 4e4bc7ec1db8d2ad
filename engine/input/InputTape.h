#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/input/InputFrame.h"

namespace engine {

// Frames of input in the order they were read, kept as stretches of equal
// frames (a frame and how many times it came in a row), so that a tape grows
// with how often the input changes, not with how long it runs: a player
// holding still for a minute costs one stretch.
//
// A stretch is kept as the few fields in which its frame differs from the
// one before, each a small number of bytes, never as a frame of its own: a
// tape of two hours with every finger moving on every frame takes a few tens
// of bytes a frame, and nothing is allocated for each stretch (the bytes lie
// in blocks that grow and shrink without moving what they hold).
//
// Neighbouring stretches always differ and none is empty, so two tapes of
// the same frames are equal byte for byte. A frame keeps at most
// InputFrame::MaxTouches touches; fingers beyond them are dropped.
class InputTape {
  using Bytes = std::deque<std::uint8_t>;

 public:
  // Every field of a frame as a whole number, in one fixed order: the keys
  // down and held, the axis, the pointer's buttons (down 1, up 2, held 4),
  // x and y, the touch count, each touch's finger, phase, x and y, then
  // whether there is gravity, and its x, y and z. A touch the frame does not
  // have reads 0 in every field.
  static constexpr std::size_t FieldCount = 7 + 4 * InputFrame::MaxTouches + 4;
  using Fields = std::array<std::int64_t, FieldCount>;

  // The stretches from the first as the tape keeps them: each stretch's
  // fields and which of them changed from the stretch before (the first's
  // from an idle frame), for a reader that follows changes field by field
  // and need not look at the fields that held still.
  class ChangeReader {
   public:
    explicit ChangeReader(const InputTape& tape);
    // Steps to the next stretch; false after the last.
    bool Next();
    const Fields& Values() const { return values_; }
    // The indices of the fields that changed, in increasing order.
    std::span<const std::uint8_t> Changed() const { return {changed_.data(), changedCount_}; }
    std::size_t Count() const { return count_; }

   private:
    Bytes::const_iterator at_;
    Bytes::const_iterator end_;
    Fields values_;
    std::array<std::uint8_t, FieldCount> changed_;
    std::size_t changedCount_ = 0;
    std::size_t count_ = 0;
  };

  struct Stretch {
    InputFrame frame;
    std::size_t count = 0;
    bool operator==(const Stretch&) const = default;
  };

  // The stretches from the first, one at a time, into one frame that is
  // written over at each step (no allocation once its touches have grown).
  // The tape must not change while it is read.
  class Reader {
   public:
    explicit Reader(const InputTape& tape);
    // Steps to the next stretch; false after the last.
    bool Next();
    // The stretch stepped to (valid until the next step).
    const InputFrame& Frame() const { return frame_; }
    std::size_t Count() const { return changes_.Count(); }

   private:
    ChangeReader changes_;
    InputFrame frame_;
  };

  InputTape();
  InputTape(std::initializer_list<InputFrame> frames);
  explicit InputTape(const std::vector<InputFrame>& frames);

  // `count` more frames equal to `frame` at the end.
  void Append(const InputFrame& frame, std::size_t count = 1);
  // `count` more frames equal to the last one, for a caller that knows the
  // frame is the same (a tape with no frames is left as it is).
  void RepeatLast(std::size_t count = 1);
  // `count` more frames whose fields (in the order of ChangeReader::Values)
  // are `fields`, for a caller that knows which fields may have changed:
  // they differ from the last stretch's (on an empty tape, from a frame with
  // nothing in it) at most in those `changed` names, in increasing order.
  // The same bytes as Append of such frames, without looking at the rest.
  void AppendChanges(const Fields& fields, std::span<const std::uint8_t> changed, std::size_t count);
  // Every frame of `other` at the end.
  void Append(const InputTape& other);
  // The same, taking `other`'s bytes over as it goes: the two together never
  // hold much more than one of them. `other` is left empty.
  void Append(InputTape&& other);
  // Empties the tape and gives its memory back.
  void Clear();
  // The same frames but the first, without copying the stretches.
  InputTape WithoutFirstFrame() &&;

  std::size_t Frames() const { return frames_; }
  bool Empty() const { return frames_ == 0; }
  std::size_t StretchCount() const { return stretches_; }
  // The first frame (an idle frame when empty).
  InputFrame First() const;
  // Every stretch, and every frame one by one (tests, small tapes).
  std::vector<Stretch> Stretches() const;
  std::vector<InputFrame> Unrolled() const;
  // The bytes the stretches take.
  std::size_t SizeInBytes() const { return bytes_.size(); }

  bool operator==(const InputTape& other) const { return frames_ == other.frames_ && bytes_ == other.bytes_; }

 private:
  static Fields FieldsOf(const InputFrame& frame);
  static void ToFrame(const Fields& fields, InputFrame& frame);
  // One stretch as the changes from `before` to `fields`, then its count.
  struct Record;
  static Record Encode(const Fields& before, const Fields& fields, std::size_t count);
  // Reads one stretch at `at` (which it passes), applying its changes to
  // `fields`; the indices of the changed fields go to `changed` when given,
  // their number to `changedCount`.
  static std::size_t Decode(Bytes::const_iterator& at, Fields& fields, std::uint8_t* changed = nullptr,
                            std::size_t* changedCount = nullptr);
  void AppendFields(const Fields& fields, std::size_t count);
  void Push(const Record& record, std::size_t count);

  Bytes bytes_;
  std::size_t frames_ = 0;
  std::size_t stretches_ = 0;
  // The last stretch, so that equal frames join it: its fields, its count,
  // and how many bytes at the end its count takes.
  Fields last_;
  std::size_t lastCount_ = 0;
  std::size_t lastCountBytes_ = 0;
};

}  // namespace engine
