#pragma once

#include <string>
#include <vector>

namespace dropshaft {

// A named group of sound ids, in order. `name` is descriptive only.
struct SoundsGroup {
  std::string name{};
  int id = 0;
  std::vector<int> soundIds{};
};

}  // namespace dropshaft
