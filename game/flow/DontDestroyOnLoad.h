#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// Keeps its entity across every later scene load. It does not look for
// duplicates: components that must exist once check the singletons registry.
class DontDestroyOnLoad : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace dropshaft
