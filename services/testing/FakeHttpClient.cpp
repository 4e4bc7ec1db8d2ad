/*
 * Send only stores a request, and Poll does the answering: it puts each waiting request to the
 * responder, keeps the undecided ones, then runs the handlers of the answered ones. Sent requests
 * also stay in a separate log, which Count searches by path prefix.
 */
#include "services/testing/FakeHttpClient.h"

#include <utility>

namespace services::online {

void FakeHttpClient::Send(HttpRequest request, Handler done) {
  sent_.push_back(request);
  waiting_.push_back({std::move(request), std::move(done)});
}

void FakeHttpClient::Poll() {
  // Requests sent by the handlers below wait for the next Poll.
  std::vector<Waiting> now = std::move(waiting_);
  waiting_.clear();
  // Handlers run only after this loop, so what they Send lands behind the requests still waiting.
  std::vector<std::pair<Handler, HttpResponse>> answered;
  for (auto& w : now) {
    std::optional<HttpResponse> response =
        responder_ ? responder_(w.request) : std::optional<HttpResponse>(HttpResponse{0, {}, "no network"});
    if (response) answered.emplace_back(std::move(w.done), std::move(*response));
    else waiting_.push_back(std::move(w));
  }
  polling_ = true;
  for (auto& [done, response] : answered)
    if (done) done(std::move(response));
  polling_ = false;
}

std::size_t FakeHttpClient::Count(const std::string& method, const std::string& path) const {
  std::size_t n = 0;
  for (const auto& r : sent_)
    if (r.method == method && PathOf(r.url).rfind(path, 0) == 0) ++n;
  return n;
}

std::string FakeHttpClient::PathOf(const std::string& url) {
  const auto scheme = url.find("://");
  const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

}  // namespace services::online
