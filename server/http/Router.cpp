/*
 * Matches a request's path against the route patterns segment by segment, in two passes over the
 * list. Find first tests each pattern without touching the request, then runs the match again on
 * the chosen route to fill in its parameters.
 */
#include "server/http/Router.h"

namespace server {
namespace {

// Empty segments are dropped: "/a//b/" gives "a" and "b". The views point into `path`, which must
// outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < path.size()) {
    if (path[at] == '/') {
      ++at;
      continue;
    }
    const auto end = path.find('/', at);
    out.push_back(path.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return out;
}

}  // namespace

void Router::Add(Route route) { routes_.push_back(std::move(route)); }

bool Router::Matches(std::string_view pattern, std::string_view path, Request* request) {
  if (pattern == "/") return path == "/";
  const auto want = Segments(pattern);
  const auto have = Segments(path);
  // Parameters are gathered here and copied only once the whole pattern fits, so a failed match
  // leaves the request unchanged.
  std::vector<std::pair<std::string, std::string>> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string_view w = want[i];
    if (w.starts_with('{') && w.ends_with("*}")) {
      // The rest of the path, as sent.
      std::string rest;
      // With no segments left the rest is empty, and the pattern still matches: "/files/{path*}"
      // takes "/files".
      for (std::size_t j = i; j < have.size(); ++j) {
        if (!rest.empty()) rest += '/';
        rest += have[j];
      }
      found.emplace_back(std::string(w.substr(1, w.size() - 3)), rest);
      if (request)
        for (auto& [k, v] : found) request->params[k] = v;
      return true;
    }
    if (i >= have.size()) return false;
    const std::string_view h = have[i];
    if (w.starts_with('{')) {
      const auto close = w.find('}');
      const std::string_view suffix = w.substr(close + 1);
      // The parameter must keep at least one character: for "{id}.png", "7.png" gives "7" and
      // ".png" alone is refused.
      if (h.size() <= suffix.size() || !h.ends_with(suffix)) return false;
      found.emplace_back(std::string(w.substr(1, close - 1)), std::string(h.substr(0, h.size() - suffix.size())));
    } else if (w != h) {
      return false;
    }
  }
  if (want.size() != have.size()) return false;
  if (request)
    for (auto& [k, v] : found) request->params[k] = v;
  return true;
}

Router::Match Router::Find(std::string_view method, std::string_view path, Request* request) const {
  Match match;
  // Literal routes win over patterns: "/v1/boards/x/around-me" before "{path*}".
  for (int pass = 0; pass < 2 && !match.route; ++pass) {
    for (const Route& r : routes_) {
      const bool catchAll = r.pattern.find("*}") != std::string::npos;
      // The first pass skips the catch-all patterns and the second skips the others; within a pass
      // the route added first wins.
      if ((pass == 0) == catchAll) continue;
      if (!Matches(r.pattern, path, nullptr)) continue;
      if (r.method == method || (method == "HEAD" && r.method == "GET")) {
        match.route = &r;
        Matches(r.pattern, path, request);
        break;
      }
      // This stays set even if a later route fits the method too, so the caller must look at
      // `route` first.
      match.pathKnown = true;
    }
  }
  return match;
}

}  // namespace server
