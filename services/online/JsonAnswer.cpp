/*
 * Reads a server's JSON without exceptions: ParseAnswer turns text into a document, and the field
 * readers pull typed values out of it, with an empty optional for whatever does not fit.
 */
#include "services/online/JsonAnswer.h"

#include <limits>

namespace services::online {

std::optional<nlohmann::json> ParseAnswer(std::string_view body, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  // Counts open brackets outside strings only: [[1]] reaches depth 2, but ["[["] only 1. A
  // backslash shields the next character, so an escaped quote does not end the string. Balance is
  // left to the parser.
  for (const char c : body) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return std::nullopt;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
  if (document.is_discarded()) return std::nullopt;
  return document;
}

std::optional<std::string> StringField(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::int64_t> IntField(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(name);
  if (found == object.end()) return std::nullopt;
  // Non-negative numbers are parsed as unsigned. One above the signed maximum, such as
  // 9223372036854775808, gives nothing instead of wrapping to a negative value; a fraction such as
  // 1.5 matches neither branch and gives nothing too.
  if (found->is_number_unsigned()) {
    const auto u = found->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (found->is_number_integer()) return found->get<std::int64_t>();
  return std::nullopt;
}

std::optional<bool> BoolField(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(name);
  if (found == object.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

}  // namespace services::online
