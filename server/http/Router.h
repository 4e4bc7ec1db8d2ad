#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/Message.h"

namespace server {

using Handler = std::function<Response(Request&)>;
// An answer that can be given at once, on the thread that reads and writes
// the connections, without waiting on anything but this process (a page
// kept in memory, a read of a database inside this process); nothing when
// the handler must answer on a handler thread.
using QuickHandler = std::function<std::optional<Response>(Request&)>;

// One route: a method and a path pattern whose segments are literal or
// `{name}` (optionally with a literal suffix: `{accountId}.png`; a final
// `{path*}` takes the rest of the path). The route's name is its pattern.
struct Route {
  std::string method;
  std::string pattern;
  Handler handler;
  std::size_t bodyLimit = 16 * 1024;  // bytes of body the route reads at most
  // Tried first when set: a request answered here skips the two handoffs
  // between threads (and their wake-ups), which on a busy core cost as
  // much as a board read.
  QuickHandler quick{};
};

// Finds the route of a request. The list is fixed before the server starts.
class Router {
 public:
  void Add(Route route);

  struct Match {
    const Route* route = nullptr;
    bool pathKnown = false;  // some route has this path with another method (405, not 404)
  };
  // The route for `method` and `path`, with its parameters filled in.
  Match Find(std::string_view method, std::string_view path, Request* request) const;

  const std::vector<Route>& Routes() const { return routes_; }

 private:
  static bool Matches(std::string_view pattern, std::string_view path, Request* request);
  std::vector<Route> routes_;
};

}  // namespace server
