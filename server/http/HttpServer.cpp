/*
 * Serves HTTP/1.1 with Boost.Beast: I/O threads accept connections and move bytes, and a separate
 * pool runs the route handlers. A connection goes from ReadHead through OnHead, sometimes OnBody,
 * and Handle or Fail to Write and OnWritten, then back to ReadHead or into Close. Each connection
 * has its own strand, and handler results are posted back to it, so its callbacks never overlap.
 * The inFlight count rises before each Write and falls in OnWritten; Drain waits on it to let
 * answers finish before the threads stop.
 */
#include "server/http/HttpServer.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <chrono>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "server/http/RateLimiter.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Decodes one query key or value: "a%20b+c%zz" gives "a b c%zz", since a percent sign without two
// hex digits after it stays as it is.
std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size()) {
      auto hex = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      const int hi = hex(text[i + 1]);
      const int lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) {
        out.push_back(c);
        continue;
      }
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Splits "/x?a=1&b&a=2" into the path "/x" and a query where b is empty and a is 2, the later pair
// replacing the earlier one. The path is left undecoded.
void SplitTarget(std::string_view target, Request& request) {
  const auto q = target.find('?');
  request.path = std::string(target.substr(0, q));
  if (q == std::string_view::npos) return;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    if (!pair.empty())
      request.query[Decode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace

// The server's state, shared by I/O threads, handler threads and callers of HttpServer, which is
// why the counters and the draining flag are atomic. The router is held by reference and must
// outlive the server.
struct HttpServer::Impl {
  HttpServerOptions options;
  const Router& router;
  ErrorBody errorBody;
  Observer observer;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::thread_pool handlers;
  std::vector<std::thread> ioThreads;
  std::atomic<std::size_t> connections{0};
  std::atomic<std::size_t> inFlight{0};
  std::atomic<bool> draining{false};
  std::uint16_t port = 0;
  RateLimiter perAddress;

  // options is declared, and so initialised, first: the members after it must read that copy, as o
  // has been moved from by then.
  Impl(HttpServerOptions o, const Router& r, ErrorBody e, Observer obs)
      : options(std::move(o)), router(r), errorBody(std::move(e)), observer(std::move(obs)),
        handlers(static_cast<std::size_t>(std::max(1, options.handlerThreads))),
        perAddress(options.ratePerAddress, options.burstPerAddress) {}

  void Accept();
};

namespace {

// One connection: reads a request head with a deadline, then its body
// within the route's cap, hands the request to a handler thread, writes
// the answer, and reads again while the client keeps the connection.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // The count rises here and falls in the destructor, so it covers a connection until its last
  // pending callback lets go of it. If the client is already gone, the endpoint cannot be read and
  // peer_ stays empty.
  Connection(tcp::socket socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {
    ++server_.connections;
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = endpoint.address().to_string();
  }
  ~Connection() { --server_.connections; }

  void Start() { ReadHead(); }

 private:
  void ReadHead() {
    // A Beast parser serves one message, so each request gets a new one; buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.limits.headerBytes));
    // The route's own cap is set once the head says which route it is.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(server_.options.limits.headerTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHead(ec); });
  }

  void OnHead(beast::error_code ec) {
    // There is no full request to answer: the client left or took too long, or the operation was
    // cancelled.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset || ec == asio::error::eof) {
      return Close();
    }
    started_ = std::chrono::steady_clock::now();
    request_ = Request{};
    request_.peer = peer_;
    if (ec == http::error::body_limit)
      return Fail(413, "body_too_large", "The request's body is larger than this route takes.");
    if (ec) {
      const bool tooBig = ec == http::error::header_limit;
      return Fail(tooBig ? 431 : 400, tooBig ? "headers_too_large" : "bad_request",
                  tooBig ? "The request's headers are too large." : "The request is not valid HTTP/1.1.");
    }
    auto& head = parser_->get();
    request_.method = std::string(head.method_string());
    SplitTarget(std::string_view(head.target().data(), head.target().size()), request_);
    request_.authorization = std::string(head[http::field::authorization]);
    request_.acceptEncoding = std::string(head[http::field::accept_encoding]);
    request_.ifNoneMatch = std::string(head[http::field::if_none_match]);
    keepAlive_ = head.keep_alive() && !server_.draining;

    const auto match = server_.router.Find(request_.method, request_.path, &request_);
    route_ = match.route;
    int retryAfter = 0;
    // The route is already set here, so the observer sees it for a 429 too. The body is not read,
    // so the connection is not kept.
    if (!server_.perAddress.Take(peer_, retryAfter)) {
      Response r = server_.errorBody(429, "rate_limited", "Too many requests from this address; try again soon.");
      r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
      keepAlive_ = false;
      ++server_.inFlight;
      return Write(std::move(r));
    }
    if (!route_) {
      Discard();
      return match.pathKnown ? Fail(405, "method_not_allowed", "This path does not take that method.")
                             : Fail(404, "not_found", "There is nothing at this address.");
    }
    // A declared length over the cap is refused without waiting for the body; a length equal to
    // the cap passes.
    const auto length = parser_->content_length();
    if (length && *length > route_->bodyLimit)
      return Fail(413, "body_too_large", "The request's body is larger than this route takes.");
    // A chunked body declares no length, so the parser's own limit stops it during the read.
    if (parser_->chunked() || (length && *length > 0)) {
      parser_->body_limit(route_->bodyLimit);
      stream_.expires_after(server_.options.limits.bodyTimeout);
      http::async_read(stream_, buffer_, *parser_,
                       [self = shared_from_this()](beast::error_code e, std::size_t) { self->OnBody(e); });
      return;
    }
    Handle();
  }

  void OnBody(beast::error_code ec) {
    if (ec == beast::error::timeout) return Close();
    if (ec == http::error::body_limit)
      return Fail(413, "body_too_large", "The request's body is larger than this route takes.");
    if (ec) return Close();
    request_.body = std::move(parser_->get().body());
    Handle();
  }

  // A request nobody will read the body of: the connection cannot be reused.
  void Discard() {
    const auto length = parser_->content_length();
    if (parser_->chunked() || (length && *length > 0)) keepAlive_ = false;
  }

  void Handle() {
    // The deadline of the read must not run on while a handler works; Write sets a new one.
    stream_.expires_never();
    ++server_.inFlight;
    // The quick path runs on the I/O thread and may decline with an empty optional; the handler
    // pool then answers.
    if (route_->quick) {
      std::optional<Response> answer;
      try {
        answer = route_->quick(request_);
      } catch (const std::exception&) {
        answer = server_.errorBody(500, "internal", "The server failed to answer this request.");
      }
      if (answer) return Write(std::move(*answer));
    }
    // Holding self keeps the connection, and with it request_, alive while the handler runs. No
    // read or write is pending meanwhile, so the handler thread has request_ to itself. The answer
    // goes back through the stream's executor, as Write must run on the connection's strand.
    asio::post(server_.handlers, [self = shared_from_this()] {
      Response response;
      try {
        response = self->route_->handler(self->request_);
      } catch (const std::exception&) {
        response = self->server_.errorBody(500, "internal", "The server failed to answer this request.");
      }
      asio::post(self->stream_.get_executor(),
                 [self, r = std::move(response)]() mutable { self->Write(std::move(r)); });
    });
  }

  // Ends the connection after the answer, as part of the request may still be unread. The count is
  // raised here because OnWritten lowers it after each answer.
  void Fail(int status, const char* code, const char* message) {
    keepAlive_ = false;
    ++server_.inFlight;
    Write(server_.errorBody(status, code, message));
  }

  // Callers raise inFlight first. A drain that began while the handler ran turns keep-alive off
  // here, so the answer tells the client.
  void Write(Response response) {
    if (server_.draining) keepAlive_ = false;
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    message->set(http::field::server, "dropshaft-server");
    message->set(http::field::content_type, response.contentType);
    for (const auto& [name, value] : response.headers) message->set(name, value);
    const bool head = request_.method == "HEAD";
    const std::size_t size = response.body.size();
    message->body() = head ? std::string() : std::move(response.body);
    message->keep_alive(keepAlive_);
    message->prepare_payload();
    // prepare_payload has just set the length from the empty body; this puts back the length of
    // the body that was left out.
    if (head) message->content_length(size);
    status_ = response.status;
    accountId_ = std::move(response.accountId);
    bytesOut_ = size;
    stream_.expires_after(server_.options.limits.writeTimeout);
    // The lambda holds message because async_write only refers to it and needs it until the write
    // ends.
    http::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
      self->OnWritten(ec);
    });
  }

  // Runs after a failed write too, so the count falls and the observer is told either way. The
  // exchange points into this connection: its request is good only during the observer's call, as
  // the next head overwrites it.
  void OnWritten(beast::error_code ec) {
    --server_.inFlight;
    if (server_.observer) {
      Exchange exchange;
      exchange.request = &request_;
      exchange.route = route_;
      exchange.status = status_;
      exchange.bytesOut = bytesOut_;
      exchange.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      exchange.accountId = accountId_;
      server_.observer(exchange);
    }
    route_ = nullptr;
    if (ec || !keepAlive_) return Close();
    ReadHead();
  }

  // Closing with bytes of the request still unread would make the kernel
  // answer them with a reset, which can throw away the answer just written
  // (a 413 for a body over the cap, say) before the client reads it. So the
  // connection stops sending, then reads and drops what the client still
  // sends until it closes its side, for a bounded time, and only then goes.
  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return stream_.close();
    // Set once for the whole drain; the reads that follow do not extend it, so a client that keeps
    // sending is cut off after a second.
    stream_.expires_after(kLinger);
    Drain();
  }

  void Drain() {
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->stream_.close();
      self->Drain();
    });
  }

  static constexpr std::chrono::seconds kLinger{1};
  std::array<char, 16 * 1024> drain_{};

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  beast::flat_buffer buffer_{8 * 1024};
  std::optional<http::request_parser<http::string_body>> parser_;
  Request request_;
  const Route* route_ = nullptr;
  bool keepAlive_ = true;
  int status_ = 0;
  std::size_t bytesOut_ = 0;
  std::string accountId_;
  std::string peer_;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      // A closed acceptor ends the loop; other errors fall through to the next accept.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    } else if (connections.load() >= options.limits.maxConnections || draining) {
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      std::make_shared<Connection>(std::move(socket), *this)->Start();
    }
    if (!draining) Accept();
  });
}

HttpServer::HttpServer(HttpServerOptions options, const Router& router, ErrorBody errorBody, Observer observer)
    : impl_(std::make_unique<Impl>(std::move(options), router, std::move(errorBody), std::move(observer))) {}

HttpServer::~HttpServer() {
  impl_->io.stop();
  for (auto& t : impl_->ioThreads)
    if (t.joinable()) t.join();
  impl_->handlers.join();
}

void HttpServer::Start() {
  Impl& s = *impl_;
  beast::error_code ec;
  const auto address = asio::ip::make_address(s.options.bind, ec);
  if (ec) throw std::runtime_error(fmt::format("{} is not an address to listen on", s.options.bind));
  const tcp::endpoint endpoint{address, s.options.port};
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", s.options.bind, s.options.port, ec.message()));
  // Read back from the socket, since port 0 in the options lets the system choose one.
  s.port = s.acceptor.local_endpoint().port();
  // The first accept is queued before the threads start, because io.run returns at once when it
  // has no work.
  s.Accept();
  for (int i = 0; i < std::max(1, s.options.ioThreads); ++i) s.ioThreads.emplace_back([&s] { s.io.run(); });
}

std::uint16_t HttpServer::Port() const { return impl_->port; }

std::size_t HttpServer::OpenConnections() const { return impl_->connections.load(); }

// Waits only for answers under way: a connection still sending its head or body is not in inFlight
// and is cut off when io stops. The grace bounds that wait alone; a handler still running
// afterwards is joined at the end, and its answer is not sent.
void HttpServer::Drain(std::chrono::milliseconds grace) {
  Impl& s = *impl_;
  s.draining = true;
  asio::post(s.io, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
  });
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (s.inFlight.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  s.io.stop();
  for (auto& t : s.ioThreads)
    if (t.joinable()) t.join();
  s.ioThreads.clear();
  s.handlers.join();
}

}  // namespace server
