#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/RandomGenerator.h"
#include "toolkit/SecureBytes.h"

namespace Velmora {

// A random generator whose bounded integer draws come from the cryptographic
// byte source, read through a pool of pre-fetched bytes (512 bytes, i.e. 128
// draws per refill, or 4 fresh bytes per draw with the pool off), with
// rejection sampling so that every value of a range is equally likely. The
// generator's other draws are the base class's.
//
// May be shared between threads: each 4-byte draw takes the instance's lock.
class CryptoRandom : public engine::RandomGenerator {
 public:
  static constexpr int PoolSize = 512;

  CryptoRandom();
  explicit CryptoRandom(bool enableRandomPool);
  // Draws bytes from `source` instead of the secure source; for tests.
  CryptoRandom(bool enableRandomPool, ByteSource source);

  // A value in [0, maxValue). Throws engine::ArgumentOutOfRangeError naming
  // "maxValue" when it is negative, before drawing anything.
  int Next(int maxValue) override;
  // A value in [minValue, maxValue); minValue without drawing when they are
  // equal. Throws engine::ArgumentOutOfRangeError naming "minValue" when
  // maxValue < minValue. Any pair of ints is allowed, the full int range too.
  int Next(int minValue, int maxValue) override;

  bool IsRandomPoolEnabled() const { return _isRandomPoolEnabled; }

 private:
  friend class CryptoRandomProbe;  // tests reach the buffer checks

  // Four pool bytes as a little-endian value, under the lock.
  std::uint32_t GetRandomUInt32();
  // Makes sure `requiredBytes` unconsumed bytes are pooled; caller holds the lock.
  void EnsureRandomBuffer(int requiredBytes);
  // (Re)sizes the pool and fills it; caller holds the lock.
  void InitBuffer();

  ByteSource _rng;
  std::vector<std::uint8_t> _buffer;  // empty until the first draw
  int _bufferPosition = 0;
  bool _isRandomPoolEnabled;
  std::mutex _mutex;
};

}  // namespace Velmora
