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
    return (static_cast<std::size_t>(id.generation) << 32) ^ id.index;
  }
};
