#include "toolkit/CryptoRandom.h"

#include <utility>

#include "engine/base/ArgumentErrors.h"

namespace Velmora {

CryptoRandom::CryptoRandom() : CryptoRandom(true) {}

CryptoRandom::CryptoRandom(bool enableRandomPool) : CryptoRandom(enableRandomPool, SecureBytes::Source()) {}

CryptoRandom::CryptoRandom(bool enableRandomPool, ByteSource source)
    : _rng(std::move(source)), _isRandomPoolEnabled(enableRandomPool) {}

int CryptoRandom::Next(int maxValue) {
  if (maxValue < 0) throw engine::ArgumentOutOfRangeError("maxValue", "'maxValue' must be greater than zero.");
  return Next(0, maxValue);
}

int CryptoRandom::Next(int minValue, int maxValue) {
  if (maxValue < minValue)
    throw engine::ArgumentOutOfRangeError("minValue", "'minValue' cannot be greater than maxValue.");
  if (minValue == maxValue) return minValue;

  // The range may exceed int (INT_MIN to INT_MAX); draws above the largest
  // multiple of it below 2^32 would favour the low values, so they are drawn
  // again.
  constexpr std::uint64_t span32 = std::uint64_t{1} << 32;
  const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxValue) - minValue);
  const std::uint64_t limit = span32 - span32 % range;
  std::uint64_t r = GetRandomUInt32();
  while (r >= limit) r = GetRandomUInt32();
  return static_cast<int>(static_cast<std::int64_t>(minValue) + static_cast<std::int64_t>(r % range));
}

std::uint32_t CryptoRandom::GetRandomUInt32() {
  std::lock_guard lock(_mutex);
  EnsureRandomBuffer(4);
  const auto* p = _buffer.data() + _bufferPosition;
  const std::uint32_t value = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                              std::uint32_t{p[3]} << 24;
  _bufferPosition += 4;
  return value;
}

void CryptoRandom::EnsureRandomBuffer(int requiredBytes) {
  if (_buffer.empty()) InitBuffer();
  if (static_cast<int>(_buffer.size()) < requiredBytes)
    throw engine::ArgumentOutOfRangeError("requiredBytes", "cannot be greater than random buffer");
  if (static_cast<int>(_buffer.size()) - _bufferPosition < requiredBytes) InitBuffer();
}

void CryptoRandom::InitBuffer() {
  const std::size_t wanted = _isRandomPoolEnabled ? PoolSize : 4;
  if (_buffer.size() != wanted) _buffer.assign(wanted, 0);
  // A source that throws leaves the pool marked empty rather than
  // half-filled, so the next draw fetches again.
  _bufferPosition = static_cast<int>(_buffer.size());
  _rng(_buffer);
  _bufferPosition = 0;
}

}  // namespace Velmora
