#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server {

// A request as the routes see it: the whole body has been read within the
// route's cap, the target split into its path and query.
struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // as sent, without the query
  std::map<std::string, std::string, std::less<>> query;  // decoded
  std::map<std::string, std::string, std::less<>> params;  // the route's {names}
  std::string authorization;
  std::string acceptEncoding;
  std::string ifNoneMatch;
  std::string body;
  std::string peer;  // the client's address
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The account the request was made for, once known (for the log line).
  std::string accountId;
};

}  // namespace server
