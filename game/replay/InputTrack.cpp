#include "game/replay/InputTrack.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/base/PrintableText.h"

namespace dropshaft {
namespace {

using engine::InputFrame;

constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int MaxTokenDigits = 12;  // 60 bits: more than any value or run needs
// Values beyond this are no input the game can have; it keeps sums far from overflow.
constexpr std::int64_t MaxMagnitude = std::int64_t{1} << 30;

// What a channel holds: one field of a frame, or one field of one of its
// touches.
enum class Holds : std::uint8_t {
  KeysDown, KeysHeld, Axis, Pointer, PointerX, PointerY, Touches,
  Finger, Phase, TouchX, TouchY,
  Gravity, GravityX, GravityY, GravityZ
};

// One channel: its name and what it holds (a plain switch reads and writes
// it: a replay's codec visits every channel of every stretch).
struct ChannelDef {
  std::string name;
  Holds holds;
  std::size_t touch = 0;  // the touch a touch field is of
};

bool InRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

const std::vector<ChannelDef>& Channels() {
  static const std::vector<ChannelDef> channels = [] {
    std::vector<ChannelDef> c = {{"keysDown", Holds::KeysDown}, {"keysHeld", Holds::KeysHeld}, {"axis", Holds::Axis},
                                 {"pointer", Holds::Pointer},   {"pointerX", Holds::PointerX}, {"pointerY", Holds::PointerY},
                                 {"touches", Holds::Touches}};
    // Touch fields come after the count, which sizes the list they go into.
    for (std::size_t t = 0; t < InputFrame::MaxTouches; ++t) {
      c.push_back({fmt::format("touch{}.finger", t), Holds::Finger, t});
      c.push_back({fmt::format("touch{}.phase", t), Holds::Phase, t});
      c.push_back({fmt::format("touch{}.x", t), Holds::TouchX, t});
      c.push_back({fmt::format("touch{}.y", t), Holds::TouchY, t});
    }
    for (const auto& [name, holds] : {std::pair{"gravity", Holds::Gravity}, std::pair{"gravityX", Holds::GravityX},
                                      std::pair{"gravityY", Holds::GravityY}, std::pair{"gravityZ", Holds::GravityZ}})
      c.push_back({name, holds});
    // The encoder reads channel i from the tape's field i.
    assert(c.size() == engine::InputTape::FieldCount);
    return c;
  }();
  return channels;
}

// A channel's value in a frame; a field of a touch the frame does not have is 0.
std::int64_t Get(const ChannelDef& def, const InputFrame& f) {
  const auto touch = [&](std::int32_t InputFrame::TouchPoint::*member) {
    return def.touch < f.touches.size() ? std::int64_t{f.touches[def.touch].*member} : std::int64_t{0};
  };
  switch (def.holds) {
    case Holds::KeysDown: return f.keysDown;
    case Holds::KeysHeld: return f.keysHeld;
    case Holds::Axis: return f.axis;
    case Holds::Pointer: return (f.pointerDown ? 1 : 0) | (f.pointerUp ? 2 : 0) | (f.pointerHeld ? 4 : 0);
    case Holds::PointerX: return f.pointerX;
    case Holds::PointerY: return f.pointerY;
    case Holds::Touches: return static_cast<std::int64_t>(f.touches.size());
    case Holds::Finger: return touch(&InputFrame::TouchPoint::fingerId);
    case Holds::Phase:
      return def.touch < f.touches.size() ? static_cast<std::int64_t>(f.touches[def.touch].phase) : std::int64_t{0};
    case Holds::TouchX: return touch(&InputFrame::TouchPoint::x);
    case Holds::TouchY: return touch(&InputFrame::TouchPoint::y);
    case Holds::Gravity: return f.gravityPresent ? 1 : 0;
    case Holds::GravityX: return f.gravityX;
    case Holds::GravityY: return f.gravityY;
    case Holds::GravityZ: return f.gravityZ;
  }
  return 0;
}

// Puts a channel's value into a frame; false when the value cannot be one
// of this channel's. A field of a touch the frame does not have must be 0.
bool Set(const ChannelDef& def, InputFrame& f, std::int64_t v) {
  constexpr std::int64_t keyMask = (std::int64_t{1} << engine::KeyCount) - 1;
  constexpr std::int64_t axisMax = InputFrame::AxisScale;
  const auto i32 = [](std::int64_t value) { return static_cast<std::int32_t>(value); };
  const auto touch = [&](std::int32_t InputFrame::TouchPoint::*member) {
    if (def.touch >= f.touches.size()) return v == 0;
    if (!InRange(v, -MaxMagnitude, MaxMagnitude)) return false;
    f.touches[def.touch].*member = i32(v);
    return true;
  };
  switch (def.holds) {
    case Holds::KeysDown:
      if (!InRange(v, 0, keyMask)) return false;
      f.keysDown = static_cast<std::uint32_t>(v);
      return true;
    case Holds::KeysHeld:
      if (!InRange(v, 0, keyMask)) return false;
      f.keysHeld = static_cast<std::uint32_t>(v);
      return true;
    case Holds::Axis:
      if (!InRange(v, -axisMax, axisMax)) return false;
      f.axis = i32(v);
      return true;
    case Holds::Pointer:
      if (!InRange(v, 0, 7)) return false;
      f.pointerDown = (v & 1) != 0;
      f.pointerUp = (v & 2) != 0;
      f.pointerHeld = (v & 4) != 0;
      return true;
    case Holds::PointerX: f.pointerX = i32(v); return true;
    case Holds::PointerY: f.pointerY = i32(v); return true;
    case Holds::Touches:
      if (!InRange(v, 0, static_cast<std::int64_t>(InputFrame::MaxTouches))) return false;
      f.touches.resize(static_cast<std::size_t>(v));
      return true;
    case Holds::Finger: return touch(&InputFrame::TouchPoint::fingerId);
    case Holds::Phase:
      if (def.touch >= f.touches.size()) return v == 0;
      if (!InRange(v, 0, 3)) return false;
      f.touches[def.touch].phase = static_cast<engine::TouchPhase>(v);
      return true;
    case Holds::TouchX: return touch(&InputFrame::TouchPoint::x);
    case Holds::TouchY: return touch(&InputFrame::TouchPoint::y);
    case Holds::Gravity:
      if (!InRange(v, 0, 1)) return false;
      f.gravityPresent = v == 1;
      return true;
    case Holds::GravityX: f.gravityX = i32(v); return true;
    case Holds::GravityY: f.gravityY = i32(v); return true;
    case Holds::GravityZ: f.gravityZ = i32(v); return true;
  }
  return false;
}

void PutToken(std::string& out, std::uint64_t value) {
  // Into a few bytes here first: the text grows once a token, not once a digit.
  char digits[13];  // 64 bits in five-bit digits
  std::size_t n = 0;
  do {
    const auto low = static_cast<std::size_t>(value & 31u);
    value >>= 5u;
    digits[n++] = Digits[value != 0 ? low + 32 : low];
  } while (value != 0);
  out.append(digits, n);
}

std::uint64_t ZigZag(std::int64_t v) {
  return v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1u) | 1u : static_cast<std::uint64_t>(v) << 1u;
}
std::int64_t UnZigZag(std::uint64_t z) {
  return (z & 1u) != 0 ? -static_cast<std::int64_t>(z >> 1u) - 1 : static_cast<std::int64_t>(z >> 1u);
}

// One channel's text, written stretch by stretch (Add) or change by change
// (Set, which need not be told of the frames in which the value held still).
class ChannelWriter {
 public:
  // `frames` (at least 1) more frames of value `v`.
  void Add(std::int64_t v, std::uint64_t frames) {
    Set(v, end_);
    end_ += frames;
  }
  // The value is `v` from frame `at` on; `at` never goes back.
  void Set(std::int64_t v, std::uint64_t at) {
    if (v == previous_) return;
    // The frames since the last change held still.
    if (at > written_) PutToken(out_, ((at - written_) << 1u) | 1u);
    // Changes are never 0, so zig-zag 1 stands for -1: ZigZag(d) - 1.
    PutToken(out_, (ZigZag(v - previous_) - 1) << 1u);
    previous_ = v;
    written_ = at + 1;
  }
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  // Whether the value was ever other than 0 (a channel that was not is left out).
  bool Changed() const { return !out_.empty(); }
  // The text of a track of `frames` frames (those Added, when not given).
  std::string Finish() { return Finish(end_); }
  std::string Finish(std::uint64_t frames) {
    if (frames > written_) PutToken(out_, ((frames - written_) << 1u) | 1u);
    written_ = frames;
    return std::move(out_);
  }

 private:
  std::string out_;
  std::int64_t previous_ = 0;
  std::uint64_t written_ = 0;  // the frames the text covers
  std::uint64_t end_ = 0;      // the frames Added
};

// Each byte's digit value, -1 for a byte that is no digit.
constexpr std::array<std::int8_t, 256> DigitValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t d = 0; d < Digits.size(); ++d) values[static_cast<unsigned char>(Digits[d])] = static_cast<std::int8_t>(d);
  return values;
}();

int DigitValue(char c) { return DigitValues[static_cast<unsigned char>(c)]; }

// One channel's text, read token by token: each token is a piece of the
// channel, some frames (at least 1) that hold one value.
class ChannelReader {
 public:
  ChannelReader(const std::string& name, std::string_view text) : name_(name), text_(text) {}

  bool AtEnd() const { return i_ >= text_.size(); }

  // The next piece's value and length, or false with `error`; `left` is how
  // many frames of the track are still to come.
  bool Next(std::size_t left, std::int64_t& value, std::uint64_t& frames, std::string& error) {
    if (AtEnd()) {
      error = fmt::format("input channel {} is shorter than the track", name_);
      return false;
    }
    std::uint64_t token = 0;
    if (!ReadToken(token, error)) return false;
    if ((token & 1u) != 0) {
      frames = token >> 1u;
      if (frames == 0) {
        error = fmt::format("input channel {} holds a still of no frames", name_);
        return false;
      }
      if (frames > left) return Longer(error);
    } else {
      if (left == 0) return Longer(error);
      value_ += UnZigZag((token >> 1u) + 1);
      if (value_ > MaxMagnitude || value_ < -MaxMagnitude) {
        error = fmt::format("input channel {} leaves the range of any input", name_);
        return false;
      }
      frames = 1;
    }
    value = value_;
    return true;
  }

  // After the track's last frame: the channel must end there too.
  bool CheckEnd(std::string& error) {
    if (AtEnd()) return true;
    std::uint64_t token = 0;
    if (!ReadToken(token, error)) return false;
    return Longer(error);
  }

 private:
  bool ReadToken(std::uint64_t& token, std::string& error) {
    token = 0;
    int digits = 0;
    for (;;) {
      if (AtEnd()) {
        error = fmt::format("input channel {} ends in the middle of a number", name_);
        return false;
      }
      const int d = DigitValue(text_[i_++]);
      if (d < 0) {
        error = fmt::format("input channel {} holds a character that is not a digit", name_);
        return false;
      }
      if (++digits > MaxTokenDigits) {
        error = fmt::format("input channel {} holds a number too long to be a change", name_);
        return false;
      }
      token |= static_cast<std::uint64_t>(d & 31) << (5u * static_cast<unsigned>(digits - 1));
      if ((d & 32) == 0) return true;
    }
  }

  bool Longer(std::string& error) const {
    error = fmt::format("input channel {} is longer than the track", name_);
    return false;
  }

  const std::string& name_;
  std::string_view text_;
  std::size_t i_ = 0;
  std::int64_t value_ = 0;
};

// A channel being read, with the piece it is in.
struct Cursor {
  const ChannelDef* def;
  ChannelReader reader;
  bool touchField = false;  // a field of one touch, which the touch count bounds
  std::int64_t value = 0;
  std::uint64_t end = 0;    // the frame after the current piece
  bool changed = false;     // the value is another than in the stretch before
};

// The channels of a track read in step: the frames up to the next change of
// any channel are all equal, and `span(frame, cursors, at, count)` is told
// of each such stretch in turn, from frame `at` (the frame with every
// channel set, each cursor with its channel's value and whether it changed).
// False with `error` where Decode would refuse.
template <class Span>
bool Walk(const std::map<std::string, std::string_view>& channels, std::size_t frameCount, std::string& error,
          Span&& span) {
  // A replay's track is its run's frames and the lead frame before them.
  if (frameCount > InputTrack::MaxFrames + 1) {
    error = fmt::format("the track is longer than {} frames", InputTrack::MaxFrames + 1);
    return false;
  }
  const auto& defs = Channels();
  for (const auto& channel : channels) {
    const std::string& name = channel.first;
    if (std::none_of(defs.begin(), defs.end(), [&name](const ChannelDef& d) { return d.name == name; })) {
      error = fmt::format("there is no input channel called {}", engine::OneLine(name, 40));
      return false;
    }
  }
  // The channels present, in the order of their definitions (the touch count
  // sizes the list its fields go into), each with the piece it is in.
  std::vector<Cursor> cursors;
  cursors.reserve(channels.size());
  for (const ChannelDef& def : defs) {
    const auto it = channels.find(def.name);
    if (it != channels.end())
      cursors.push_back({&def, ChannelReader(def.name, it->second), def.holds >= Holds::Finger && def.holds <= Holds::TouchY});
  }
  // A channel left out is 0 throughout, which every field of a fresh frame
  // already is but gravityY, which reads "down"; on a track every channel starts at 0.
  engine::InputFrame frame;
  frame.gravityY = 0;
  // Most stretches change one channel: only a channel whose piece ends is
  // read on, and a value is put into the frame (and checked) only when it
  // changes, with a touch's fields again when the touch count changes. What
  // a value may be depends on nothing else, so the frame is the same as if
  // every value were put at every stretch.
  std::size_t done = 0;
  bool first = true;
  while (done < frameCount) {
    for (Cursor& c : cursors) {
      c.changed = first;
      if (c.end == done) {
        const std::int64_t before = c.value;
        std::uint64_t count = 0;
        if (!c.reader.Next(frameCount - done, c.value, count, error)) return false;
        c.end = done + count;
        c.changed = c.changed || c.value != before;
      }
    }
    std::uint64_t next = frameCount;
    bool touchesChanged = first;
    for (Cursor& c : cursors) {
      if (c.changed || (c.touchField && touchesChanged)) {
        if (!Set(*c.def, frame, c.value)) {
          error = fmt::format("input channel {} holds a value no input can have at frame {}", c.def->name, done);
          return false;
        }
        if (c.def->holds == Holds::Touches) touchesChanged = true;
      }
      next = std::min(next, c.end);
    }
    first = false;
    span(frame, cursors, done, next - done);
    done = static_cast<std::size_t>(next);
  }
  for (Cursor& c : cursors)
    if (!c.reader.CheckEnd(error)) return false;
  return true;
}

// The channels of `lead` (when given) followed by `frames`: one walk over
// the tape, every channel written alongside.
std::map<std::string, std::string> EncodeTrack(const engine::InputFrame* lead, const engine::InputTape& frames) {
  const auto& defs = Channels();
  std::vector<ChannelWriter> writers(defs.size());
  std::uint64_t at = 0;
  if (lead != nullptr) {
    for (std::size_t i = 0; i < defs.size(); ++i) writers[i].Set(Get(defs[i], *lead), 0);
    at = 1;
  }
  // The channels are the tape's fields in the tape's order, so a stretch
  // changes only the channels of the fields it changed. The first stretch
  // follows the lead frame, not the idle frame the tape writes it against:
  // every channel is set from it.
  engine::InputTape::ChangeReader reader(frames);
  if (reader.Next()) {
    for (std::size_t i = 0; i < defs.size(); ++i) writers[i].Set(reader.Values()[i], at);
    at += reader.Count();
  }
  while (reader.Next()) {
    for (const std::uint8_t i : reader.Changed()) writers[i].Set(reader.Values()[i], at);
    at += reader.Count();
  }
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (writers[i].Changed()) out.emplace(defs[i].name, writers[i].Finish(at));
  return out;
}

}  // namespace

std::map<std::string, std::string> InputTrack::Encode(const engine::InputTape& frames) {
  return EncodeTrack(nullptr, frames);
}

std::map<std::string, std::string> InputTrack::Encode(const engine::InputFrame& lead, const engine::InputTape& frames) {
  return EncodeTrack(&lead, frames);
}

std::optional<engine::InputTape> InputTrack::Decode(const std::map<std::string, std::string>& channels,
                                                    std::size_t frameCount, std::string& error) {
  const std::map<std::string, std::string_view> views(channels.begin(), channels.end());
  return DecodeViews(views, frameCount, error);
}

std::optional<engine::InputTape> InputTrack::DecodeViews(const std::map<std::string, std::string_view>& channels,
                                                         std::size_t frameCount, std::string& error) {
  engine::InputTape tape;
  // A channel is its tape field (Channels() is in the tape's order), and a
  // field holds exactly its channel's value (Set takes only values a frame
  // keeps as they are; a channel left out is 0 throughout): the tape is told
  // only what changed.
  engine::InputTape::Fields fields{};
  std::array<std::uint8_t, engine::InputTape::FieldCount> changed{};
  const ChannelDef* const first = Channels().data();
  const auto append = [&](const engine::InputFrame&, const std::vector<Cursor>& cursors, std::size_t at,
                          std::uint64_t count) {
    std::size_t n = 0;
    if (at == 0) {
      // The first stretch is written against a frame with nothing in it,
      // whose gravity reads "down": every field may differ from it.
      for (std::size_t i = 0; i < changed.size(); ++i) changed[i] = static_cast<std::uint8_t>(i);
      n = changed.size();
    }
    for (const Cursor& c : cursors) {
      if (!c.changed) continue;
      const auto i = static_cast<std::uint8_t>(c.def - first);
      fields[i] = c.value;
      if (at != 0) changed[n++] = i;
    }
    tape.AppendChanges(fields, {changed.data(), n}, static_cast<std::size_t>(count));
  };
  if (!Walk(channels, frameCount, error, append)) return std::nullopt;
  return tape;
}

namespace {

// The channels rewritten from the values Walk reads, with its reason when it
// refuses them.
std::optional<std::map<std::string, std::string>> CanonicalInStep(
    const std::map<std::string, std::string_view>& channels, std::size_t frameCount, std::string& error) {
  struct Rewrite {
    ChannelWriter writer;
    std::int64_t value = 0;
    std::uint64_t from = 0;  // the first frame of `value` not yet written
    void Until(std::uint64_t frame) {
      if (frame > from) writer.Add(value, frame - from);
      from = frame;
    }
  };
  std::vector<Rewrite> rewrites(channels.size());
  const auto write = [&rewrites](const engine::InputFrame&, const std::vector<Cursor>& cursors, std::size_t at,
                                 std::uint64_t) {
    for (std::size_t i = 0; i < cursors.size(); ++i)
      if (cursors[i].changed) {
        rewrites[i].Until(at);
        rewrites[i].value = cursors[i].value;
      }
  };
  std::vector<const ChannelDef*> present;
  for (const ChannelDef& def : Channels())
    if (channels.count(def.name) != 0) present.push_back(&def);
  if (!Walk(channels, frameCount, error, write)) return std::nullopt;
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < present.size(); ++i) {
    rewrites[i].Until(frameCount);
    if (rewrites[i].writer.Changed()) out.emplace(present[i]->name, rewrites[i].writer.Finish());
  }
  return out;
}

// The channels rewritten one by one, each on its own: nothing when any is
// refused (for whichever reason).
//
// Walk takes a track when every channel's tokens cover the track, every
// value is one its channel can have, and no field of a touch that a frame
// lacks is other than 0. The first two hold channel by channel; the last
// needs the touch count of the frames a touch's field is not 0 in, which is
// read first (the count comes before the touches' fields).
std::optional<std::map<std::string, std::string>> CanonicalByChannel(
    const std::map<std::string, std::string_view>& channels, std::size_t frameCount) {
  if (frameCount > InputTrack::MaxFrames + 1) return std::nullopt;
  std::size_t known = 0;
  // The touch count's pieces: each the frame after it and its count.
  std::vector<std::pair<std::uint64_t, std::int64_t>> touches;
  std::map<std::string, std::string> out;
  std::string error;
  InputFrame scratch;
  for (const ChannelDef& def : Channels()) {
    const auto it = channels.find(def.name);
    if (it == channels.end()) {
      // No touch count: none in any frame.
      if (def.holds == Holds::Touches) touches.emplace_back(frameCount, 0);
      continue;
    }
    ++known;
    const bool touchField = def.holds >= Holds::Finger && def.holds <= Holds::TouchY;
    ChannelReader reader(def.name, it->second);
    ChannelWriter writer;
    writer.Reserve(it->second.size());
    std::size_t piece = 0;  // the touch count's piece at `done`
    std::uint64_t done = 0;
    while (done < frameCount) {
      std::int64_t value = 0;
      std::uint64_t count = 0;
      if (!reader.Next(frameCount - done, value, count, error)) return std::nullopt;
      if (touchField) {
        // In range wherever there is such a touch, 0 wherever not (and 0
        // is in range): both, for every frame of the piece.
        scratch.touches.resize(def.touch + 1);
        if (!Set(def, scratch, value)) return std::nullopt;
        if (value != 0) {
          while (touches[piece].first <= done) ++piece;
          for (std::size_t p = piece; p < touches.size(); ++p) {
            if (touches[p].second <= static_cast<std::int64_t>(def.touch)) return std::nullopt;
            if (touches[p].first >= done + count) break;
          }
        }
      } else {
        if (!Set(def, scratch, value)) return std::nullopt;
        if (def.holds == Holds::Touches) touches.emplace_back(done + count, value);
      }
      writer.Add(value, count);
      done += count;
    }
    if (!reader.CheckEnd(error)) return std::nullopt;
    if (writer.Changed()) out.emplace(def.name, writer.Finish());
  }
  if (known != channels.size()) return std::nullopt;  // a channel of no such name
  return out;
}

}  // namespace

std::optional<std::map<std::string, std::string>> InputTrack::Canonical(
    const std::map<std::string, std::string_view>& channels, std::size_t frameCount, std::string& error) {
  // A channel's text depends on its own values alone, frame by frame, so
  // each is written again from the values read, with no tape between. A
  // channel left out stays out: Encode leaves out one that is 0 throughout.
  // Channel by channel costs what the texts' tokens do; a track refused
  // that way is read again in step, which says why as Decode does.
  if (auto out = CanonicalByChannel(channels, frameCount)) return out;
  return CanonicalInStep(channels, frameCount, error);
}

}  // namespace dropshaft
