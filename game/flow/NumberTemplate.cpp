#include "game/flow/NumberTemplate.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace dropshaft {

std::string NumberTemplate::Apply(int value) {
  try {
    return fmt::format(fmt::runtime(format_), value);
  } catch (const fmt::format_error& e) {
    if (!reported_) {
      reported_ = true;
      engine::Log::Error(fmt::format("The text template \"{}\" cannot be formatted: {}", format_, e.what()));
    }
    return format_;
  }
}

}  // namespace dropshaft
