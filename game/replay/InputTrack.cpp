#include "game/replay/InputTrack.h"

#include <algorithm>
#include <cstdint>
#include <functional>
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

// One channel: its name, how to read it from a frame, and how to put it back
// (false when the value cannot be one of this channel's).
struct ChannelDef {
  std::string name;
  std::function<std::int64_t(const InputFrame&)> get;
  std::function<bool(InputFrame&, std::int64_t)> set;
};

bool InRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

const std::vector<ChannelDef>& Channels() {
  static const std::vector<ChannelDef> channels = [] {
    constexpr std::int64_t keyMask = (std::int64_t{1} << engine::KeyCount) - 1;
    constexpr std::int64_t axisMax = InputFrame::AxisScale;
    std::vector<ChannelDef> c;
    auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    c.push_back({"keysDown", [](const InputFrame& f) { return std::int64_t{f.keysDown}; },
                 [=](InputFrame& f, std::int64_t v) { return InRange(v, 0, keyMask) && (f.keysDown = static_cast<std::uint32_t>(v), true); }});
    c.push_back({"keysHeld", [](const InputFrame& f) { return std::int64_t{f.keysHeld}; },
                 [=](InputFrame& f, std::int64_t v) { return InRange(v, 0, keyMask) && (f.keysHeld = static_cast<std::uint32_t>(v), true); }});
    c.push_back({"axis", [](const InputFrame& f) { return std::int64_t{f.axis}; },
                 [=](InputFrame& f, std::int64_t v) { return InRange(v, -axisMax, axisMax) && (f.axis = i32(v), true); }});
    c.push_back({"pointer",
                 [](const InputFrame& f) {
                   return std::int64_t{(f.pointerDown ? 1 : 0) | (f.pointerUp ? 2 : 0) | (f.pointerHeld ? 4 : 0)};
                 },
                 [](InputFrame& f, std::int64_t v) {
                   if (!InRange(v, 0, 7)) return false;
                   f.pointerDown = (v & 1) != 0;
                   f.pointerUp = (v & 2) != 0;
                   f.pointerHeld = (v & 4) != 0;
                   return true;
                 }});
    c.push_back({"pointerX", [](const InputFrame& f) { return std::int64_t{f.pointerX}; },
                 [=](InputFrame& f, std::int64_t v) { return (f.pointerX = i32(v), true); }});
    c.push_back({"pointerY", [](const InputFrame& f) { return std::int64_t{f.pointerY}; },
                 [=](InputFrame& f, std::int64_t v) { return (f.pointerY = i32(v), true); }});
    c.push_back({"touches", [](const InputFrame& f) { return static_cast<std::int64_t>(f.touches.size()); },
                 [](InputFrame& f, std::int64_t v) {
                   if (!InRange(v, 0, static_cast<std::int64_t>(InputFrame::MaxTouches))) return false;
                   f.touches.resize(static_cast<std::size_t>(v));
                   return true;
                 }});
    // Touch fields come after the count, which sizes the list they go into;
    // a field of a touch the frame does not have must be 0.
    for (std::size_t t = 0; t < InputFrame::MaxTouches; ++t) {
      using Field = std::int32_t InputFrame::TouchPoint::*;
      auto field = [&c, t, i32](const std::string& suffix, Field member, std::int64_t lo, std::int64_t hi) {
        c.push_back({fmt::format("touch{}.{}", t, suffix),
                     [t, member](const InputFrame& f) {
                       return t < f.touches.size() ? std::int64_t{f.touches[t].*member} : std::int64_t{0};
                     },
                     [t, member, lo, hi, i32](InputFrame& f, std::int64_t v) {
                       if (t >= f.touches.size()) return v == 0;
                       if (!InRange(v, lo, hi)) return false;
                       f.touches[t].*member = i32(v);
                       return true;
                     }});
      };
      field("finger", &InputFrame::TouchPoint::fingerId, -MaxMagnitude, MaxMagnitude);
      c.push_back({fmt::format("touch{}.phase", t),
                   [t](const InputFrame& f) {
                     return t < f.touches.size() ? static_cast<std::int64_t>(f.touches[t].phase) : std::int64_t{0};
                   },
                   [t](InputFrame& f, std::int64_t v) {
                     if (t >= f.touches.size()) return v == 0;
                     if (!InRange(v, 0, 3)) return false;
                     f.touches[t].phase = static_cast<engine::TouchPhase>(v);
                     return true;
                   }});
      field("x", &InputFrame::TouchPoint::x, -MaxMagnitude, MaxMagnitude);
      field("y", &InputFrame::TouchPoint::y, -MaxMagnitude, MaxMagnitude);
    }
    c.push_back({"gravity", [](const InputFrame& f) { return std::int64_t{f.gravityPresent ? 1 : 0}; },
                 [](InputFrame& f, std::int64_t v) { return InRange(v, 0, 1) && (f.gravityPresent = v == 1, true); }});
    c.push_back({"gravityX", [](const InputFrame& f) { return std::int64_t{f.gravityX}; },
                 [=](InputFrame& f, std::int64_t v) { return (f.gravityX = i32(v), true); }});
    c.push_back({"gravityY", [](const InputFrame& f) { return std::int64_t{f.gravityY}; },
                 [=](InputFrame& f, std::int64_t v) { return (f.gravityY = i32(v), true); }});
    c.push_back({"gravityZ", [](const InputFrame& f) { return std::int64_t{f.gravityZ}; },
                 [=](InputFrame& f, std::int64_t v) { return (f.gravityZ = i32(v), true); }});
    return c;
  }();
  return channels;
}

void PutToken(std::string& out, std::uint64_t value) {
  do {
    const auto low = static_cast<std::size_t>(value & 31u);
    value >>= 5u;
    out.push_back(Digits[value != 0 ? low + 32 : low]);
  } while (value != 0);
}

std::uint64_t ZigZag(std::int64_t v) {
  return v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1u) | 1u : static_cast<std::uint64_t>(v) << 1u;
}
std::int64_t UnZigZag(std::uint64_t z) {
  return (z & 1u) != 0 ? -static_cast<std::int64_t>(z >> 1u) - 1 : static_cast<std::int64_t>(z >> 1u);
}

// One channel's text, written stretch by stretch.
class ChannelWriter {
 public:
  // `frames` (at least 1) more frames of value `v`.
  void Add(std::int64_t v, std::uint64_t frames) {
    if (v != previous_) {
      FlushStill();
      // Changes are never 0, so zig-zag 1 stands for -1: ZigZag(d) - 1.
      PutToken(out_, (ZigZag(v - previous_) - 1) << 1u);
      previous_ = v;
      --frames;
    }
    still_ += frames;
  }
  // Whether the value was ever other than 0 (a channel that was not is left out).
  bool Changed() const { return !out_.empty(); }
  std::string Finish() {
    FlushStill();
    return std::move(out_);
  }

 private:
  void FlushStill() {
    if (still_ > 0) PutToken(out_, (still_ << 1u) | 1u);
    still_ = 0;
  }

  std::string out_;
  std::int64_t previous_ = 0;
  std::uint64_t still_ = 0;
};

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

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

}  // namespace

std::map<std::string, std::string> InputTrack::Encode(const engine::InputTape& frames) {
  // One walk over the tape, every channel written alongside.
  const auto& defs = Channels();
  std::vector<ChannelWriter> writers(defs.size());
  for (engine::InputTape::Reader reader(frames); reader.Next();)
    for (std::size_t i = 0; i < defs.size(); ++i) writers[i].Add(defs[i].get(reader.Frame()), reader.Count());
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (writers[i].Changed()) out.emplace(defs[i].name, writers[i].Finish());
  return out;
}

std::optional<engine::InputTape> InputTrack::Decode(const std::map<std::string, std::string>& channels,
                                                    std::size_t frameCount, std::string& error) {
  const std::map<std::string, std::string_view> views(channels.begin(), channels.end());
  return DecodeViews(views, frameCount, error);
}

std::optional<engine::InputTape> InputTrack::DecodeViews(const std::map<std::string, std::string_view>& channels,
                                                         std::size_t frameCount, std::string& error) {
  // A replay's track is its run's frames and the lead frame before them.
  if (frameCount > MaxFrames + 1) {
    error = fmt::format("the track is longer than {} frames", MaxFrames + 1);
    return std::nullopt;
  }
  const auto& defs = Channels();
  for (const auto& channel : channels) {
    const std::string& name = channel.first;
    if (std::none_of(defs.begin(), defs.end(), [&name](const ChannelDef& d) { return d.name == name; })) {
      error = fmt::format("there is no input channel called {}", engine::OneLine(name, 40));
      return std::nullopt;
    }
  }
  // The channels present, in the order of their definitions (the touch count
  // sizes the list its fields go into), each with the piece it is in.
  struct Cursor {
    const ChannelDef* def;
    ChannelReader reader;
    std::int64_t value = 0;
    std::uint64_t left = 0;  // frames of the current piece still to come
  };
  std::vector<Cursor> cursors;
  for (const ChannelDef& def : defs) {
    const auto it = channels.find(def.name);
    if (it != channels.end()) cursors.push_back({&def, ChannelReader(def.name, it->second)});
  }
  // A channel left out is 0 throughout, which every field of a fresh frame
  // already is but gravityY, which reads "down"; on a track every channel starts at 0.
  engine::InputFrame frame;
  frame.gravityY = 0;
  engine::InputTape tape;
  std::size_t done = 0;
  while (done < frameCount) {
    // The frames up to the next change of any channel are all equal.
    std::uint64_t span = frameCount - done;
    for (Cursor& c : cursors) {
      if (c.left == 0 && !c.reader.Next(frameCount - done, c.value, c.left, error)) return std::nullopt;
      span = std::min(span, c.left);
    }
    for (Cursor& c : cursors) {
      if (!c.def->set(frame, c.value)) {
        error = fmt::format("input channel {} holds a value no input can have at frame {}", c.def->name, done);
        return std::nullopt;
      }
      c.left -= span;
    }
    tape.Append(frame, static_cast<std::size_t>(span));
    done += static_cast<std::size_t>(span);
  }
  for (Cursor& c : cursors)
    if (!c.reader.CheckEnd(error)) return std::nullopt;
  return tape;
}

}  // namespace dropshaft
