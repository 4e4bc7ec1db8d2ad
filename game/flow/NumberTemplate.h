#pragma once

#include <string>

namespace dropshaft {

// A widget's scene text used as a composite format with one placeholder,
// {0}, that takes a number in decimal. Scene texts are data: a template fmt
// rejects is logged once (an error line) and then shown as it is, never
// thrown out of the component that uses it.
class NumberTemplate {
 public:
  NumberTemplate() = default;
  explicit NumberTemplate(std::string format) : format_(std::move(format)) {}

  const std::string& Format() const { return format_; }
  std::string Apply(int value);

 private:
  std::string format_;
  bool reported_ = false;
};

}  // namespace dropshaft
