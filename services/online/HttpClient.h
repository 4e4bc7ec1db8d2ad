#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace services::online {

// One HTTP/1.1 request as the online client makes it.
struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute: "http://127.0.0.1:8080/v1/me"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The whole exchange, connecting included, must be over by then; a
  // transfer that takes longer ends as a failure with no status.
  double timeoutSeconds = 10.0;
};

// What came back. `status` is 0 when no whole answer arrived (refused,
// timed out, cut mid-answer, too large, a malformed status line); `error`
// then says why in one sentence for the log. A status of any value, 500
// included, means a whole answer was read.
struct HttpResponse {
  int status = 0;
  std::string body;
  std::string error;

  bool Answered() const { return status != 0; }
  bool Ok() const { return status >= 200 && status < 300; }
};

// The online client's one door to the network. Implementations never block
// the calling thread: Send only starts a transfer, Poll advances transfers
// as far as they can go without waiting and delivers the finished ones.
//
// Threading: main thread only. Every handler is called exactly once, from a
// later Poll on that thread, never from inside Send; a handler may Send
// again (the new request is answered by a later Poll still). Destroying the
// client abandons the transfers in flight without calling their handlers.
class HttpClient {
 public:
  using Handler = std::function<void(HttpResponse)>;

  // Answers larger than this are cut off and fail: a replay is at most
  // 8 MiB, and nothing else the server sends comes near.
  static constexpr std::size_t MaxAnswerBytes = 9u << 20;

  virtual ~HttpClient() = default;

  virtual void Send(HttpRequest request, Handler done) = 0;
  virtual void Poll() = 0;
  // Transfers started and not yet delivered.
  virtual std::size_t InFlight() const = 0;
};

}  // namespace services::online
