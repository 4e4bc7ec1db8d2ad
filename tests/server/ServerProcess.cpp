/*
 * Starts a server program as a child process and drives it over HTTP, giving the tests a signed-in
 * player, a recorded run and a poll for a run's result. The ServerProcess constructor blocks until
 * the child prints its address, and Port() then feeds an HttpClient. SignIn and AwaitRun go
 * through that client's Send, which turns connection failures into an answer with status 0. Start
 * and sign-in failures are reported to gtest and execution continues, so a test checks for a port
 * above 0 before it connects.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include "server/core/Secrets.h"

// POSIX leaves this declaration to the program; posix_spawn below uses it to pass the test's own
// environment to the server.
extern char** environ;

namespace dropshaft::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::string HttpAnswer::ErrorCode() const {
  const auto j = Json();
  // A body that is not JSON parses to a discarded value, which is no object, so it gives "" as
  // well. {"error":{"code":"unavailable"}} gives "unavailable"; "error" must itself be an object,
  // because value() throws on other types.
  if (!j.is_object() || !j.contains("error")) return "";
  return j["error"].value("code", "");
}

struct HttpClient::Impl {
  int port;
  // Declared before stream so that it is destroyed after it: the socket needs its io_context until
  // the end.
  asio::io_context io;
  // Empty means not connected: at the start, after a failure, or after the server asked to close.
  std::optional<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
};

HttpClient::HttpClient(int port) : impl_(new Impl{port, {}, {}, {}}) {}
HttpClient::~HttpClient() {
  if (impl_->stream) {
    // Passing an error code keeps shutdown from throwing out of the destructor when the peer has
    // already gone.
    beast::error_code ec;
    impl_->stream->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  }
  delete impl_;
}

HttpAnswer HttpClient::Send(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& token, std::chrono::milliseconds timeout,
                            const std::vector<std::pair<std::string, std::string>>& headers) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool fresh = !impl_->stream;
    try {
      if (!impl_->stream) {
        impl_->stream.emplace(impl_->io);
        impl_->stream->expires_after(timeout);
        impl_->stream->connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                                       static_cast<unsigned short>(impl_->port)));
        // Bytes left over from the previous connection would otherwise be parsed as the start of
        // this one's response.
        impl_->buffer.clear();
      }
      http::request<http::string_body> request{http::string_to_verb(method), target, 11};
      request.set(http::field::host, "127.0.0.1");
      if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
      for (const auto& [name, value] : headers) request.set(name, value);
      if (!body.empty() || method == "POST" || method == "PATCH") {
        request.set(http::field::content_type, "application/json");
        request.body() = body;
      }
      // Sets Content-Length from the body, so it must come after the body is assigned.
      request.prepare_payload();
      impl_->stream->expires_after(timeout);
      http::write(*impl_->stream, request);
      http::response_parser<http::string_body> parser;
      // Allows 64 MiB; a longer body makes the read throw and is handled like a failed connection.
      parser.body_limit(64u << 20);
      // A HEAD response may announce a Content-Length yet carries no body; without this the read
      // would wait for bytes that never come.
      if (method == "HEAD") parser.skip(true);
      http::read(*impl_->stream, impl_->buffer, parser);
      auto& response = parser.get();
      HttpAnswer answer;
      answer.status = static_cast<int>(response.result_int());
      for (const auto& field : response) {
        std::string name(field.name_string());
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // When a header is repeated, the last value wins.
        answer.headers[name] = std::string(field.value());
      }
      answer.body = std::move(response.body());
      if (!response.keep_alive()) impl_->stream.reset();
      return answer;
    } catch (const std::exception&) {
      impl_->stream.reset();
      // A kept connection the server closed meanwhile: once more on a new one.
      if (fresh) return {};
    }
  }
  return {};
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
  static int counter = 0;
  // The process id separates concurrent test programs, the counter the servers within one.
  log_ = std::filesystem::temp_directory_path() / ("dropshaft-server-test-" + std::to_string(::getpid()) + "-" +
                                                   std::to_string(counter++) + ".log");
  int out[2];
  if (::pipe(out) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  // Eight handler threads rather than the default 32: each holds a database
  // connection, and the suite runs many servers at once on one PostgreSQL.
  std::vector<std::string> all = {DROPSHAFT_SERVER_PROGRAM, "--port", "0", "--bind", "127.0.0.1", "--threads", "8"};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer into the strings of `all`, which must stay unchanged until posix_spawn
  // returns.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int spawned = posix_spawn(&pid_, DROPSHAFT_SERVER_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    // A failed spawn leaves the pid unspecified; -1 makes Running, Stop and Kill do nothing.
    pid_ = -1;
    ADD_FAILURE() << "dropshaft-server could not be started";
    return;
  }
  // The first line says where it listens.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  // Reads may deliver the line in pieces, hence the append. The parent has closed its write end,
  // so a child that exits early gives end of file and ends the loop before the deadline.
  while (std::chrono::steady_clock::now() < deadline && line.find('\n') == std::string::npos) {
    char c[256];
    const ssize_t n = ::read(out[0], c, sizeof c);
    if (n > 0) line.append(c, static_cast<std::size_t>(n));
    else if (n == 0) break;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(out[0]);
  const auto at = line.find("127.0.0.1:");
  if (at == std::string::npos) {
    ADD_FAILURE() << "dropshaft-server did not start: " << line << "\n" << Log();
    return;
  }
  port_ = std::stoi(line.substr(at + 10));
}

ServerProcess::~ServerProcess() {
  if (Running()) Stop();
  std::error_code ec;
  std::filesystem::remove(log_, ec);
}

bool ServerProcess::Running() const {
  if (pid_ <= 0) return false;
  return ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

// Polls rather than blocks, so the wait can end. A child ended by a signal has no exit status and
// gives -1 too.
int ServerProcess::Stop(std::chrono::seconds wait) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the pid may be reused by the system, so it must not be signalled again.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Kill();
  return -1;
}

// Also right for a child that a test has already killed by its pid: the wait reaps it.
void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string ServerProcess::Log() const {
  std::ifstream in(log_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string RandomSecret() { return server::Secrets::RandomToken(32); }
std::string RandomDeviceId() { return "test-" + server::Secrets::RandomToken(15); }

Player SignIn(HttpClient& http, const std::string& name) {
  Player p;
  p.deviceId = RandomDeviceId();
  p.secret = RandomSecret();
  nlohmann::json body = {{"deviceId", p.deviceId}, {"secret", p.secret}};
  if (!name.empty()) body["name"] = name;
  const auto answer = http.Post("/v1/sessions/device", body.dump());
  // EXPECT, since ASSERT needs a function returning void. After a refusal the token may stay
  // empty.
  EXPECT_EQ(answer.status, 200) << answer.body;
  const auto j = answer.Json();
  if (j.is_object()) {
    p.accountId = j.value("accountId", "");
    p.token = j.value("token", "");
    p.name = j.value("name", "");
  }
  return p;
}

// Runs the game to its end, then reads the file into memory before the folder is deleted. If no
// file was written, the result is empty.
std::string RecordRun(std::uint64_t seed, double seconds, const std::string& date) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("dropshaft-record-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" + date);
  std::filesystem::create_directories(folder);
  const auto file = folder / "run.json";
  std::string command = std::string("'") + DROPSHAFT_PROGRAM + "' --headless --autoplay --seconds " +
                        std::to_string(seconds) + " --seed " + std::to_string(seed) + " --data-dir '" +
                        (folder / "data").string() + "' --record '" + file.string() + "'";
  if (!date.empty()) command += " --date " + date;
  command += " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return s.str();
}

nlohmann::json AwaitRun(HttpClient& http, const std::string& runId, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  nlohmann::json run;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto answer = http.Get("/v1/runs/" + runId);
    run = answer.Json();
    // The status is tested first because value() throws on a body that is not an object. When time
    // runs out, the caller gets the last answer, which may be pending or an error.
    if (answer.status == 200 && run.value("status", "") != "pending") return run;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return run;
}

}  // namespace dropshaft::test
