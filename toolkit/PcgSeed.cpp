#include "toolkit/PcgSeed.h"

#include <openssl/rand.h>

#include <chrono>
#include <random>

namespace Velmora {

std::uint64_t PcgSeed::GuidBasedSeed() {
  const auto a = static_cast<std::uint32_t>(TickCount()) ^ GuidHash(NewGuid());
  const auto b = static_cast<std::uint32_t>(TickCount()) ^ GuidHash(NewGuid());
  return (static_cast<std::uint64_t>(a) << 32u) | b;
}

PcgSeed::Guid PcgSeed::NewGuid() {
  Guid guid{};
  if (RAND_bytes(guid.data(), static_cast<int>(guid.size())) != 1) {
    // The OpenSSL source can fail only when it cannot be seeded; a seed does
    // not need cryptographic strength, so the standard device will do.
    std::random_device device;
    for (auto& byte : guid) byte = static_cast<std::uint8_t>(device());
  }
  guid[6] = static_cast<std::uint8_t>((guid[6] & 0x0Fu) | 0x40u);  // version 4
  guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3Fu) | 0x80u);  // RFC 4122 variant
  return guid;
}

std::uint32_t PcgSeed::GuidHash(const Guid& guid) {
  std::uint32_t h = 2166136261u;
  for (const std::uint8_t byte : guid) {
    h ^= byte;
    h *= 16777619u;
  }
  return h;
}

std::int32_t PcgSeed::TickCount() {
  // steady_clock counts from boot on the platforms we ship on.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace Velmora
