#pragma once

#include <array>
#include <cstdint>

namespace Velmora {

// Unpredictable seeds for Pcg. Nothing stored or sent depends on a seed, so
// any value that differs from run to run serves.
class PcgSeed {
 public:
  using Guid = std::array<std::uint8_t, 16>;

  PcgSeed() = delete;

  // The upper 32 bits are the system tick count XOR the hash of a fresh
  // random GUID, the lower 32 the tick count read again XOR the hash of a
  // second GUID. Safe from any thread.
  static std::uint64_t GuidBasedSeed();

  // A random (version 4) GUID: 122 bits from the operating system's
  // cryptographic source.
  static Guid NewGuid();

  // The 32-bit hash of a GUID: FNV-1a over its 16 bytes in order.
  static std::uint32_t GuidHash(const Guid& guid);

  // Milliseconds since the system started, wrapped to 32 bits.
  static std::int32_t TickCount();
};

}  // namespace Velmora
