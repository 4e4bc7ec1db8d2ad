#pragma once

#include <cstdint>

#include "engine/core/Engine.h"

namespace engine {

// A scene-wide lookup by type (Engine::FindObjectOfType) kept by its asker.
// The answer stands for as long as the engine's LookupVersion does, which is
// exactly as long as the engine's own answer stands; a component that asks
// every frame then pays one comparison instead of the engine's lookup.
template <typename T>
class KeptLookup {
 public:
  T* Get(const Engine& engine) {
    if (engine_ != &engine || version_ != engine.LookupVersion()) [[unlikely]] {
      found_ = engine.FindObjectOfType<T>();
      engine_ = &engine;
      version_ = engine.LookupVersion();
    }
    return found_;
  }

 private:
  const Engine* engine_ = nullptr;
  std::uint64_t version_ = 0;
  T* found_ = nullptr;
};

}  // namespace engine
