#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/core/Error.h"
#include "server/http/Message.h"

namespace server {

// Bodies of the JSON routes nest objects and arrays at most this deep.
constexpr int MaxJsonDepth = 16;

// The body as a JSON object, or BadRequest: not JSON, nested too deep, not
// an object.
Result<nlohmann::json> ParseObject(std::string_view body);
// Deeper than `limit` anywhere (strings are skipped), without parsing.
bool DeeperThan(std::string_view text, int limit);

// An optional text field; BadRequest when it is there but not a text.
Result<std::optional<std::string>> OptionalText(const nlohmann::json& object, const char* field);

Response JsonResponse(int status, const nlohmann::json& body);
// The same for a body already written as JSON text.
Response JsonResponse(int status, std::string body);
// Appends `text` as a JSON string, exactly as JsonResponse's dump writes
// it (a body written by hand reads the same as one built as a json value).
void AppendJsonString(std::string& out, std::string_view text);
// `{"error":{"code","message"}}` with the status of its code.
Response ErrorResponse(const Error& error);
Response ErrorResponse(int status, const char* code, const char* message);
int StatusOf(ErrorCode code);
const char* CodeName(ErrorCode code);

}  // namespace server
