#include "game/flow/NumberTemplate.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "engine/base/Log.h"

namespace dropshaft {
namespace {

// The number a template places. Its own format-options parser takes the subset
// of fmt's integer options that a widget's text can use, so that options asking
// for a huge field, or for a width taken from the number itself ("{0:{0}}"),
// are refused like a malformed template instead of filling gigabytes of text.
// fmt still finds the fields; the accepted options are handed back to fmt, so
// what is accepted formats exactly as fmt formats an int.
struct TemplateNumber {
  int value;
};

}  // namespace
}  // namespace dropshaft

template <>
struct fmt::formatter<dropshaft::TemplateNumber> {
  // [[fill]align][sign]["#"]["0"][width][type], width at most kMaxFieldWidth,
  // type one of d x X b B o.
  auto parse(format_parse_context& ctx) -> decltype(ctx.begin()) {
    const char* begin = ctx.begin();
    const char* it = begin;
    const char* end = ctx.end();
    const auto isAlign = [](char c) { return c == '<' || c == '>' || c == '^'; };
    // fmt reads a fill before the end of the options: "{0:}>5}" is the fill
    // "}", not empty options, so the fill is looked for first.
    if (it != end) {
      const auto lead = static_cast<unsigned char>(*it);
      const std::ptrdiff_t fillLength = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      if (fillLength > 0 && end - it > fillLength && isAlign(it[fillLength])) {
        if (*it == '{' || *it == '}') throw format_error("a brace cannot be the fill character");
        it += fillLength + 1;
      } else if (isAlign(*it)) {
        ++it;
      }
    }
    if (it != end && *it != '}') {
      if (*it == '+' || *it == '-' || *it == ' ') ++it;
      if (it != end && *it == '#') ++it;
      if (it != end && *it == '0') ++it;
      std::size_t width = 0;
      for (; it != end && *it >= '0' && *it <= '9'; ++it) {
        width = width * 10 + static_cast<std::size_t>(*it - '0');
        if (width > dropshaft::NumberTemplate::kMaxFieldWidth)
          throw format_error("a field may be at most 256 characters wide");
      }
      if (it != end && *it == '{') throw format_error("the width cannot be taken from an argument");
      if (it != end && std::string_view("dxXbBo").find(*it) != std::string_view::npos) ++it;
    }
    if (it != end && *it != '}') throw format_error("invalid format specifier for a number");
    spec_.assign("{:").append(begin, it).append("}");
    return it;
  }

  template <typename FormatContext>
  auto format(const dropshaft::TemplateNumber& number, FormatContext& ctx) const -> decltype(ctx.out()) {
    return fmt::format_to(ctx.out(), fmt::runtime(spec_), number.value);
  }

 private:
  std::string spec_;
};

namespace dropshaft {

std::string NumberTemplate::Apply(int value) {
  try {
    return fmt::format(fmt::runtime(format_), TemplateNumber{value});
  } catch (const fmt::format_error& e) {
    if (!reported_) {
      reported_ = true;
      engine::Log::Error(fmt::format("The text template \"{}\" cannot be formatted: {}", format_, e.what()));
    }
    return format_;
  }
}

}  // namespace dropshaft
