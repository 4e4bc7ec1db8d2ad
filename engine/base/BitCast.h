#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

// std::bit_cast, which the browser build's standard library (libc++ 13)
// does not have: the same bits read as another type of the same size.
template <typename To, typename From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
To BitCast(const From& from) noexcept {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace engine
