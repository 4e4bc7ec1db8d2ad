#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace services::online {

// The server's answer as a JSON document, or nothing when it is not one:
// not JSON, or nested deeper than `maxDepth` (checked before parsing, so a
// hostile answer cannot make the parser or the document's destruction go
// deep). Never throws.
std::optional<nlohmann::json> ParseAnswer(std::string_view body, int maxDepth = 16);

// Small readers that never throw: the field, or nothing when it is missing
// or of another type.
std::optional<std::string> StringField(const nlohmann::json& object, const char* name);
std::optional<std::int64_t> IntField(const nlohmann::json& object, const char* name);
std::optional<bool> BoolField(const nlohmann::json& object, const char* name);

}  // namespace services::online
