#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "services/online/HttpClient.h"

namespace services::online {

// HttpClient in the browser, on the Fetch API (emscripten_fetch): the page's
// own asynchronous requests, answered between frames by the browser's event
// loop. The answers are kept until the next Poll, which hands them out, so
// the handlers still run from the frame like the desktop's. The page and
// the server share an origin; another origin needs the server to allow it.
class FetchHttpClient final : public HttpClient {
 public:
  FetchHttpClient();
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  void Send(HttpRequest request, Handler done) override;
  void Poll() override;
  std::size_t InFlight() const override;

  struct Transfer;

 private:
  // Shared with the browser's callbacks, which may outlive this client: a
  // transfer whose client is gone is only closed.
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace services::online
