#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/online/HttpClient.h"

namespace services::online {

// A network for tests: it keeps every request and answers through the
// test's `responder`, from Poll only, never from inside Send. A responder
// that returns nothing leaves the request waiting (a slow server); it is
// asked again at every Poll until it answers.
class FakeHttpClient final : public HttpClient {
 public:
  using Responder = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

  explicit FakeHttpClient(Responder responder = {}) : responder_(std::move(responder)) {}

  void SetResponder(Responder responder) { responder_ = std::move(responder); }

  void Send(HttpRequest request, Handler done) override;
  void Poll() override;
  std::size_t InFlight() const override { return waiting_.size(); }

  // Every request sent so far, in order.
  const std::vector<HttpRequest>& Sent() const { return sent_; }
  // How many sent requests had this method and a URL path starting with `path`.
  std::size_t Count(const std::string& method, const std::string& path) const;
  // Whether Poll is running (a handler that Sends from inside it is fine).
  bool Polling() const { return polling_; }

  // Where a request's URL path starts (after scheme and host).
  static std::string PathOf(const std::string& url);

 private:
  struct Waiting {
    HttpRequest request;
    Handler done;
  };
  Responder responder_;
  std::vector<Waiting> waiting_;
  std::vector<HttpRequest> sent_;
  bool polling_ = false;
};

}  // namespace services::online
