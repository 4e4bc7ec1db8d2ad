#pragma once

#include <cstddef>
#include <string>

namespace dropshaft {

// A widget's scene text used as a composite format with one placeholder,
// {0}, that takes a number in decimal. Scene texts are data: a template fmt
// rejects is logged once (an error line) and then shown as it is, never
// thrown out of the component that uses it. So is one whose field would be
// wider than kMaxFieldWidth characters or take its width from the number
// ("{0:{0}}"), which could otherwise make one score text gigabytes long;
// a field takes fmt's integer options [[fill]align][sign][#][0][width][type].
class NumberTemplate {
 public:
  static constexpr std::size_t kMaxFieldWidth = 256;

  NumberTemplate() = default;
  explicit NumberTemplate(std::string format) : format_(std::move(format)) {}

  const std::string& Format() const { return format_; }
  std::string Apply(int value);

 private:
  std::string format_;
  bool reported_ = false;
};

}  // namespace dropshaft
