#include "toolkit/Rangef.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/BitCast.h"
#include "engine/base/Log.h"

namespace Velmora {
namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The bits of a bound as a signed integer; both zeros give 0 so that +0 and
// -0, which compare equal, also hash alike.
std::uint32_t BoundBits(float x) { return x == 0.0f ? 0u : engine::BitCast<std::uint32_t>(x); }

}  // namespace

Rangef Rangef::Create(float from, float to) {
  Rangef r;
  r.halfWidth_ = (to - from) * 0.5f;
  r.center_ = r.halfWidth_ + from;
  r.width_ = to - from;
  r.from_ = from <= to ? from : to;
  r.to_ = from >= to ? from : to;
  return r;
}

Rangef::Pieces Rangef::Split(float splitAt) const {
  // Written as "not inside" so that NaN, which is inside nothing, is refused
  // too instead of producing NaN pieces.
  if (!(splitAt >= from_ && splitAt <= to_)) {
    throw engine::ArgumentOutOfRangeError(
        "splitAt", fmt::format("Position[{}] must be in range{}.", engine::GeneralFloat(splitAt), ToString()));
  }
  if (splitAt == from_ || splitAt == to_) return Pieces(Create(from_, to_));
  return Pieces(Create(from_, splitAt), Create(splitAt, to_));
}

Rangef::Pieces Rangef::Split(float from, float to) const {
  if (std::isnan(from)) return Split(from);  // throws
  if (std::isnan(to)) return Split(to);      // throws
  if (from == to) return Split(from);

  const float lo = Clamp(from < to ? from : to, from_, to_);
  const float hi = Clamp(from < to ? to : from, from_, to_);
  const float leftGap = lo - from_;
  const float rightGap = to_ - hi;

  if (leftGap == 0.0f && rightGap == 0.0f) return Pieces(Create(from_, to_));
  if (leftGap > 0.0f && rightGap > 0.0f) return Pieces(Create(from_, lo), Create(hi, to_));
  return leftGap > 0.0f ? Pieces(Create(from_, lo)) : Pieces(Create(hi, to_));
}

Rangef::Pieces Rangef::SplitByWidth(float center, float fullWidth) const {
  return Split(center - fullWidth * 0.5f, fullWidth * 0.5f + center);
}

Rangef::Pieces Rangef::SplitByHalfWidth(float center, float halfWidth) const {
  return Split(center - halfWidth, center + halfWidth);
}

std::int32_t Rangef::GetHashCode() const {
  // 84696351 is the FNV-1 offset basis 2166136261 already multiplied by the
  // FNV prime, i.e. one FNV-1 step per bound starting from the basis.
  std::uint32_t h = (BoundBits(from_) ^ 84696351u) * 16777619u;
  h ^= BoundBits(to_);
  return static_cast<std::int32_t>(h);
}

std::string Rangef::ToString() const {
  return fmt::format("[{} - {}]", engine::GeneralFloat(from_), engine::GeneralFloat(to_));
}

bool Rangef::Pieces::operator==(const Pieces& other) const {
  if (count_ != other.count_) return false;
  for (std::size_t i = 0; i < count_; ++i)
    if (!(items_[i] == other.items_[i])) return false;
  return true;
}

std::ostream& operator<<(std::ostream& out, const Rangef& range) { return out << range.ToString(); }

}  // namespace Velmora
