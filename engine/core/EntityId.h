#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace engine {

// Identity of an entity across frames: a slot index and the generation of
// the slot. A destroyed entity's slot gets a new generation, so an old id
// no longer resolves. The default id is "none".
struct EntityId {
  std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t generation = 0;

  constexpr bool IsNone() const { return index == std::numeric_limits<std::uint32_t>::max(); }
  constexpr bool operator==(const EntityId&) const = default;
};

}  // namespace engine

template <>
struct std::hash<engine::EntityId> {
  std::size_t operator()(const engine::EntityId& id) const noexcept {
    // Both halves go through a 64-bit hash: size_t is 32 bits on wasm32 and
    // 32-bit ARM, where shifting the generation into it would drop it.
    return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(id.generation) << 32) | id.index);
  }
};
