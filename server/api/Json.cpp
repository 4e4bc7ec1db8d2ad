/*
 * Turns request bodies into checked JSON and results into answers. ParseObject limits the nesting
 * before the library builds a tree, and OptionalText reads single fields from the object it
 * returns. An Error goes through StatusOf and CodeName, two switches that have to be extended
 * together when a code is added.
 */
#include "server/api/Json.h"

#include <algorithm>

namespace server {

// A single loop with no recursion, so deep input uses no stack. Brackets inside strings don't
// count: {"a":"[["} has depth 1. Whether the brackets match is left to the parser.
bool DeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      // Depth equal to the limit passes; with a limit of 16, the 17th open bracket is refused.
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

Result<nlohmann::json> ParseObject(std::string_view body) {
  if (DeeperThan(body, MaxJsonDepth))
    return MakeError(ErrorCode::BadRequest, "The body nests deeper than 16 levels.");
  // The false turns exceptions off, so bad input, an empty body included, comes back as a
  // discarded value.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) return MakeError(ErrorCode::BadRequest, "The body is not JSON.");
  if (!json.is_object()) return MakeError(ErrorCode::BadRequest, "The body must be a JSON object.");
  return json;
}

Result<std::optional<std::string>> OptionalText(const nlohmann::json& object, const char* field) {
  const auto it = object.find(field);
  // A missing field and an explicit null both mean none, while "" counts as a given text.
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return MakeError(ErrorCode::BadRequest, std::string(field) + " must be a text.");
  return std::optional<std::string>(it->get<std::string>());
}

Response JsonResponse(int status, const nlohmann::json& body) {
  Response r;
  r.status = status;
  // The replace handler matters for text with bad UTF-8: the default one would throw while the
  // answer is being written.
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

// The body is sent as it stands, so the caller must pass finished JSON.
Response JsonResponse(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

void AppendJsonString(std::string& out, std::string_view text) {
  // Bytes from 0x20 to 0x7F other than the quote and backslash need no escaping, so a name like
  // bob is copied straight between quotes. Empty text counts as plain and gives "".
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (!plain) {
    // Escapes, and UTF-8 to check (a bad sequence is replaced): the
    // library's own writer, so the two never differ.
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

int StatusOf(ErrorCode code) {
  // There is no default label, so a compiler can warn about a code without a case; the return
  // after the switch catches such a value as a 500.
  switch (code) {
    case ErrorCode::BadRequest:
    case ErrorCode::InvalidName:
    case ErrorCode::NotIncremental:
      return 400;
    case ErrorCode::Unauthorized:
    case ErrorCode::WrongSecret:
      return 401;
    case ErrorCode::NotFound:
      return 404;
    case ErrorCode::PayloadTooLarge:
    case ErrorCode::ReplayTooLong:
      return 413;
    case ErrorCode::InvalidReplay:
    case ErrorCode::WrongVersion:
    case ErrorCode::WrongDailySeed:
      return 422;
    case ErrorCode::RateLimited:
      return 429;
    case ErrorCode::Unavailable:
      return 503;
    case ErrorCode::Internal:
      return 500;
  }
  return 500;
}

// Clients see these texts as error.code, so they can tell apart codes that share a status, such as
// unauthorized and wrong_secret at 401. They need not follow the enum's names: PayloadTooLarge is
// body_too_large.
const char* CodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::BadRequest: return "bad_request";
    case ErrorCode::InvalidName: return "invalid_name";
    case ErrorCode::Unauthorized: return "unauthorized";
    case ErrorCode::WrongSecret: return "wrong_secret";
    case ErrorCode::NotFound: return "not_found";
    case ErrorCode::PayloadTooLarge: return "body_too_large";
    case ErrorCode::InvalidReplay: return "invalid_replay";
    case ErrorCode::WrongVersion: return "wrong_version";
    case ErrorCode::WrongDailySeed: return "wrong_daily_seed";
    case ErrorCode::ReplayTooLong: return "replay_too_long";
    case ErrorCode::NotIncremental: return "not_incremental";
    case ErrorCode::RateLimited: return "rate_limited";
    case ErrorCode::Unavailable: return "unavailable";
    case ErrorCode::Internal: return "internal";
  }
  return "internal";
}

Response ErrorResponse(int status, const char* code, const char* message) {
  return JsonResponse(status, {{"error", {{"code", code}, {"message", message}}}});
}

Response ErrorResponse(const Error& error) {
  return ErrorResponse(StatusOf(error.code), CodeName(error.code), error.message.c_str());
}

}  // namespace server
