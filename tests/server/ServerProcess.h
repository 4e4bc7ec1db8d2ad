#pragma once
// The real server, started as a player's game would find it: a child
// process listening on a free loopback port, talked to over HTTP.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dropshaft::test {

struct HttpAnswer {
  int status = 0;  // 0: no answer (the connection failed)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
  std::string ErrorCode() const;
};

// One keep-alive connection to 127.0.0.1:port; reconnects when the server closed it.
class HttpClient {
 public:
  explicit HttpClient(int port);
  ~HttpClient();
  HttpAnswer Send(const std::string& method, const std::string& target, const std::string& body = "",
                  const std::string& token = "", std::chrono::milliseconds timeout = std::chrono::seconds(30),
                  const std::vector<std::pair<std::string, std::string>>& headers = {});
  HttpAnswer Get(const std::string& target, const std::string& token = "") { return Send("GET", target, "", token); }
  HttpAnswer Post(const std::string& target, const std::string& body, const std::string& token = "") {
    return Send("POST", target, body, token);
  }

 private:
  struct Impl;
  Impl* impl_;
};

// Where a test's database lives: a SQLite folder, or a fresh database on
// the PostgreSQL cluster that DROPSHAFT_TEST_POSTGRES names.
struct Database {
  std::string engine;  // "sqlite" or "postgresql"
  std::vector<std::string> args;  // the server's options that name it
};

class ServerProcess {
 public:
  // Starts dropshaft-server with `args` on a free port; fails the test when
  // it does not say where it listens within a few seconds.
  explicit ServerProcess(std::vector<std::string> args);
  ~ServerProcess();  // SIGTERM, then SIGKILL if it lingers

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  bool Running() const;
  // SIGTERM and wait: the exit status (-1 when killed by the wait's end).
  int Stop(std::chrono::seconds wait = std::chrono::seconds(20));
  void Kill();  // SIGKILL, at once
  std::string Log() const;  // its standard error so far

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::filesystem::path log_;
};

// A signed-in device.
struct Player {
  std::string deviceId;
  std::string secret;
  std::string accountId;
  std::string token;
  std::string name;
};
std::string RandomSecret();
std::string RandomDeviceId();
Player SignIn(HttpClient& http, const std::string& name = "");

// A run recorded by the game itself: `dropshaft --headless --autoplay
// --record`, seeded; a daily run when `date` is given.
std::string RecordRun(std::uint64_t seed, double seconds, const std::string& date = "");
// Polls the run until it is no longer pending (or `wait` is over).
nlohmann::json AwaitRun(HttpClient& http, const std::string& runId,
                        std::chrono::milliseconds wait = std::chrono::seconds(20));

}  // namespace dropshaft::test
