// The desktop backend; the browser build has the Fetch one instead.
#ifndef __EMSCRIPTEN__

#include "services/online/CurlHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using services::online::CurlHttpClient;
using services::online::HttpRequest;
using services::online::HttpResponse;

// How the loopback responder answers its one connection.
enum class Mode { Echo, Hold, Cut, Error500, Garbage, Silent, Huge };

// A one-connection HTTP responder on 127.0.0.1, on a thread of its own: it
// reads one request and answers it the way `mode` says. Hold keeps the
// answer until Release (or five seconds, so a client that blocks shows as
// an answer that came too early rather than as a hung test).
class Responder {
 public:
  // The port is left at zero, so the system picks a free one and getsockname reads it back. The
  // socket listens before the constructor returns, so a client can connect at once, even if the
  // thread has not reached accept. The thread starts in the body, last, because Serve uses members
  // declared after thread_, which are initialised only by then.
  explicit Responder(Mode mode) : mode_(mode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Both flags are set before the join, since Serve may be waiting in Hold or Silent. The shutdown
  // is for a Serve still blocked in accept because nobody connected; on Linux it makes accept
  // return an error. The descriptor is closed only after the join, when the thread no longer uses
  // it.
  ~Responder() {
    released_ = true;
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Release() { released_ = true; }
  // Filled in before the answer is sent, so a test reads it once its client has been answered.
  const std::string& Request() const { return request_; }

 private:
  void Serve() {
    const int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    std::string in;
    char buffer[4096];
    // One recv may bring only part of the headers, so the text is gathered until the blank line
    // that ends them.
    while (in.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
    }
    // The searched text is 16 characters long, and stoul stops at the line end, so
    // "Content-Length: 12" gives 12. A request without the header counts as having no body.
    const auto length = in.find("Content-Length: ");
    const std::size_t body = length == std::string::npos ? 0 : std::stoul(in.substr(length + 16));
    // Part of the body may have arrived with the headers. The whole request is headers, four bytes
    // of blank line and body, and reading goes on until that many bytes are in.
    while (in.size() < in.find("\r\n\r\n") + 4 + body) {
      const auto n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
    }
    request_ = in;
    std::string out;
    switch (mode_) {
      case Mode::Echo:
      case Mode::Hold: {
        // In Echo mode the condition is false from the start, so both modes share the reply below.
        // In Hold mode 500 waits of 10 ms make the five seconds.
        for (int i = 0; mode_ == Mode::Hold && !released_ && i < 500; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string echo = in.substr(in.find("\r\n\r\n") + 4);
        out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(echo.size()) +
              "\r\nConnection: close\r\n\r\n" + echo;
        break;
      }
      case Mode::Cut:
        // Promises 100 bytes but carries 9 before the connection closes, so the client sees a body
        // that ends too early.
        out = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"runId\":";
        break;
      case Mode::Error500:
        // A complete answer: the 13 bytes include the final newline.
        out = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 13\r\nConnection: close\r\n\r\n{\"error\":{}}\n";
        break;
      case Mode::Garbage:
        // The text starts with a zero byte, so the length is passed explicitly; without it the
        // string would come out empty.
        out = std::string("\0\xff not an answer at all\r\n\r\n", 26);
        break;
      // The request has been read but gets no reply, and the connection stays open until the
      // destructor sets stop_. The client's own deadline has to end the exchange.
      case Mode::Silent:
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
      case Mode::Huge:
        // The body really is as long as the header says, so this case is about size and not about
        // a cut answer.
        out = "HTTP/1.1 200 OK\r\nContent-Length: 20000000\r\n\r\n" + std::string(20000000, 'x');
        break;
    }
    for (std::size_t sent = 0; sent < out.size();) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection the
      // client has dropped into an error return; otherwise SIGPIPE could end the whole test
      // process.
      const auto n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(c);
  }

  Mode mode_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> released_{false};
  std::atomic<bool> stop_{false};
  std::string request_;
};

// Polls, as frames would, until the answer is in (at most ten seconds).
std::optional<HttpResponse> PollUntilAnswered(CurlHttpClient& client, std::optional<HttpResponse>& answer) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!answer && std::chrono::steady_clock::now() < until) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return answer;
}

// Runs one GET on a client of its own and also checks what holds for each exchange: no answer from
// inside Send, and nothing left in flight afterwards. If no answer comes, the failure is recorded
// and a default response is returned, so the caller can go on.
HttpResponse Exchange(const std::string& url, double timeout = 5.0) {
  CurlHttpClient client;
  std::optional<HttpResponse> answer;
  client.Send({.method = "GET", .url = url, .headers = {}, .body = {}, .timeoutSeconds = timeout},
              [&](HttpResponse r) { answer = std::move(r); });
  EXPECT_FALSE(answer) << "answered from inside Send";
  auto got = PollUntilAnswered(client, answer);
  EXPECT_TRUE(got) << "no answer";
  EXPECT_EQ(client.InFlight(), 0u);
  return got.value_or(HttpResponse{});
}

TEST(CurlHttpClientTest, APostCarriesItsHeadersAndBodyAndItsAnswerComesFromAPoll) {
  Responder server(Mode::Echo);
  CurlHttpClient client;
  std::optional<HttpResponse> answer;
  client.Send({.method = "POST",
               .url = server.Url("/v1/runs"),
               .headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}},
               .body = "{\"score\":12}",
               .timeoutSeconds = 5},
              [&](HttpResponse r) { answer = std::move(r); });
  // An ASSERT, because the lines below dereference the answer.
  ASSERT_TRUE(PollUntilAnswered(client, answer));
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "{\"score\":12}");
  EXPECT_NE(server.Request().find("POST /v1/runs HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(server.Request().find("Authorization: Bearer abc\r\n"), std::string::npos);
}

TEST(CurlHttpClientTest, AServerThatHoldsItsAnswerNeverHoldsAPoll) {
  Responder server(Mode::Hold);
  CurlHttpClient client;
  std::optional<HttpResponse> answer;
  client.Send({.method = "GET", .url = server.Url("/v1/me"), .headers = {}, .body = {}, .timeoutSeconds = 10},
              [&](HttpResponse r) { answer = std::move(r); });
  // A hundred frames while the server sits on the request: each Poll comes
  // back, and the answer has not come.
  for (int frame = 0; frame < 100; ++frame) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The frames above take at least 200 ms, far less than the five seconds of Hold, and the
  // request's own limit is ten. An answer here would mean that a Poll had waited for the server.
  EXPECT_FALSE(answer);
  EXPECT_EQ(client.InFlight(), 1u);
  server.Release();
  ASSERT_TRUE(PollUntilAnswered(client, answer));
  EXPECT_EQ(answer->status, 200);
}

TEST(CurlHttpClientTest, EveryWayAnExchangeCanGoWrongEndsInOneAnswer) {
  struct Case {
    const char* name;
    Mode mode;
    int status;  // 0: no whole answer
  };
  for (const Case& c : {Case{"cut mid-answer", Mode::Cut, 0}, Case{"a 500", Mode::Error500, 500},
                        Case{"garbage", Mode::Garbage, 0}, Case{"silent past the deadline", Mode::Silent, 0},
                        Case{"too large", Mode::Huge, 0}}) {
    SCOPED_TRACE(c.name);
    // A Responder serves a single connection, so each case gets a new one.
    Responder server(c.mode);
    // Half a second is the client's limit, while the polling helper waits up to ten. In the silent
    // case the client therefore has to give up by itself.
    const HttpResponse r = Exchange(server.Url("/v1/me"), 0.5);
    // A 500 is still a whole answer and keeps its status; the other cases report 0 together with
    // an error text.
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

TEST(CurlHttpClientTest, ARefusedConnectionAndAnAddressOfAnotherSchemeFailAtOnce) {
  // A port that was free a moment ago and has nobody listening.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  // The socket was bound to a port chosen by the system but never listened, and it is closed
  // before the request goes out.
  const int port = ntohs(address.sin_port);
  ::close(s);
  EXPECT_EQ(Exchange("http://127.0.0.1:" + std::to_string(port) + "/healthz").status, 0);
  // libcurl knows other schemes than HTTP, file among them. The expected status is 0, as for an
  // exchange without a whole answer.
  EXPECT_EQ(Exchange("file:///etc/passwd").status, 0);
}

TEST(CurlHttpClientTest, AHandlerMaySendAgainAndDestroyingTheClientAbandonsWhatIsInFlight) {
  Responder first(Mode::Echo);
  Responder second(Mode::Hold);
  auto client = std::make_unique<CurlHttpClient>();
  bool secondAnswered = false;
  std::optional<HttpResponse> answer;
  client->Send({.method = "GET", .url = first.Url("/a"), .headers = {}, .body = {}, .timeoutSeconds = 5},
               [&](HttpResponse r) {
                 answer = std::move(r);
                 // Sent from inside the first handler, so while Poll is running. It goes to the
                 // holding server, which keeps it pending for the checks below.
                 client->Send({.method = "GET", .url = second.Url("/b"), .headers = {}, .body = {}, .timeoutSeconds = 5},
                              [&](HttpResponse) { secondAnswered = true; });
               });
  ASSERT_TRUE(PollUntilAnswered(*client, answer));
  // Only the second request counts; the first has left the client by the time its answer is seen.
  EXPECT_EQ(client->InFlight(), 1u);
  client.reset();
  // Destroying the client must not run the handlers of pending requests.
  EXPECT_FALSE(secondAnswered);
}

}  // namespace

#endif  // __EMSCRIPTEN__
