#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"

namespace dropshaft::showcase {

// The showcase's keys: Escape (the back key) quits, Space throws every ball
// up again.
class ShowcaseController final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Rigidbody2D>> balls;

  void Update() override;
};

}  // namespace dropshaft::showcase
