#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/http/Message.h"
#include "server/http/Router.h"

namespace server {

struct HttpLimits {
  std::size_t headerBytes = 8 * 1024;
  std::chrono::seconds headerTimeout{10};   // the whole request head, from the first byte (or the last answer)
  std::chrono::seconds bodyTimeout{20};     // the whole body
  std::chrono::seconds writeTimeout{20};
  std::size_t maxConnections = 10000;       // more are closed at once
};

struct HttpServerOptions {
  std::string bind = "127.0.0.1";
  // Requests a second one client address may make on average (0: no limit),
  // and at once. Past them: 429 with Retry-After.
  double ratePerAddress = 200;
  double burstPerAddress = 400;
  std::uint16_t port = 8080;  // 0: any free port
  int ioThreads = 2;          // connections: reading, writing, timeouts
  int handlerThreads = 32;    // routes: the database work (a writing request waits on its group's commit in one)
  HttpLimits limits;
};

// After each answer: what the log line and the metrics need.
struct Exchange {
  const Request* request = nullptr;
  const Route* route = nullptr;  // nullptr when no route matched
  int status = 0;
  std::size_t bytesOut = 0;
  double seconds = 0;
  std::string accountId;
};

// HTTP/1.1 with keep-alive on Asio and Beast. Connections are read and
// written asynchronously on a few I/O threads, each with its deadlines, so
// hundreds of idle or slow clients cost memory and nothing else; a request
// is handed whole to the handler threads, whose answers are written back.
// Every failure of a connection closes that connection only.
class HttpServer {
 public:
  using ErrorBody = std::function<Response(int status, const char* code, const char* message)>;
  using Observer = std::function<void(const Exchange&)>;

  HttpServer(HttpServerOptions options, const Router& router, ErrorBody errorBody, Observer observer);
  ~HttpServer();

  // Binds and listens; throws std::runtime_error naming the address when it cannot.
  void Start();
  std::uint16_t Port() const;
  // Stops taking connections; the requests under way are answered (each
  // with "Connection: close"), then the threads end. Waits at most `grace`.
  void Drain(std::chrono::milliseconds grace);
  std::size_t OpenConnections() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
