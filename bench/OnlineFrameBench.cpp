// A minute of the game at 60 frames a second, headless and steered by the
// autopilot, against a server that answers every request after 2 s (a
// loopback responder in this program), or offline with the local service.
// Each frame is timed by the wall clock from the start of the frame to its
// end: a frame that waited for the network would show as seconds long.
// Frames are paced as in a window, so the slow answers do arrive while the
// game plays (sign-in, the outbox, the runs sent as they end).
//
//   OnlineFrameBench --services online|local [--seconds S] --out results.json
//
// The data folder is made under $TMPDIR (bench/run points it at a tmpfs, so
// that the stores' synced writes cost what they cost a player's game, not a
// busy disk).
//
// Writes {"services", "frames", "median_ns", "p99_ns", "max_ns", "sent",
// "online"}. Exit status 1 when it could not run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RunOptions.h"
#include "app/SdlPlatform.h"
#include "app/Session.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers each request on its own connection after `delay`: a session for a
// sign-in, an accepted run, and an empty success for the rest.
class SlowServer {
 public:
  explicit SlowServer(std::chrono::milliseconds delay) : delay_(delay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] { Accept(); });
  }
  ~SlowServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    accepting_.join();
    for (auto& t : answering_) t.join();
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Accept() {
    while (!stop_) {
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      answering_.emplace_back([this, c] { Answer(c); });
    }
  }
  void Answer(int c) {
    std::string in;
    char buffer[8192];
    while (in.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
    }
    const auto length = in.find("Content-Length: ");
    const std::size_t body = length == std::string::npos ? 0 : std::stoul(in.substr(length + 16));
    while (in.find("\r\n\r\n") != std::string::npos && in.size() < in.find("\r\n\r\n") + 4 + body) {
      const auto n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
    }
    const auto until = Clock::now() + delay_;
    while (!stop_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string json = "{}";
    int status = 200;
    if (in.rfind("POST /v1/sessions/device", 0) == 0)
      json = R"({"accountId":"bench","token":"bench-token","expiresAt":"2099-01-01T00:00:00Z","name":"Bench","avatarUrl":"/v1/avatars/bench.png"})";
    else if (in.rfind("POST /v1/runs", 0) == 0)
      json = "{\"runId\":\"run" + std::to_string(++runs_) + "\",\"status\":\"pending\"}", status = 202;
    else if (in.rfind("GET /v1/achievements", 0) == 0)
      json = R"({"achievements":[]})";
    const std::string out = "HTTP/1.1 " + std::to_string(status) + " OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(json.size()) + "\r\nConnection: close\r\n\r\n" + json;
    ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    ::close(c);
  }

  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> runs_{0};
  std::thread accepting_;
  std::vector<std::thread> answering_;  // joined at the end; a minute makes a few dozen
};

}  // namespace

int main(int argc, char** argv) {
  std::string services = "online";
  std::string out;
  double seconds = 60.0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--services") services = argv[i + 1];
    if (flag == "--out") out = argv[i + 1];
    if (flag == "--seconds") seconds = std::stod(argv[i + 1]);
  }
  std::error_code error;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("dropshaft-online-bench-" + std::to_string(::getpid()));
  SlowServer server(std::chrono::milliseconds(2000));
  dropshaft::RunOptions options;
  options.headless = true;
  options.autoplay = true;
  options.runs = 1000000;
  options.seed = 7;
  options.seconds = seconds;
  options.dataDir = data.string();
  options.logLevel = engine::LogLevel::Off;
  if (services == "online") {
    options.services = dropshaft::ServicesMode::Online;
    options.server = server.Url();
  }

  std::vector<double> frames;
  int status = 0;
  {
    dropshaft::Session session(options, std::make_unique<dropshaft::SdlPlatform>());
    if (!session.Start()) {
      std::fprintf(stderr, "OnlineFrameBench: the game did not start\n");
      return 1;
    }
    const auto frame = std::chrono::microseconds(16667);
    auto due = Clock::now();
    for (bool more = true; more;) {
      const auto start = Clock::now();
      more = session.Step();
      frames.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
      due += frame;
      std::this_thread::sleep_until(due);
    }
    status = session.Finish();
  }
  std::filesystem::remove_all(data, error);
  std::sort(frames.begin(), frames.end());
  const auto at = [&frames](double q) {
    return frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, static_cast<std::size_t>(q * frames.size()))];
  };
  char json[300];
  std::snprintf(json, sizeof json,
                "{\"services\": \"%s\", \"frames\": %zu, \"median_ns\": %.0f, \"p99_ns\": %.0f, \"max_ns\": %.0f}\n",
                services.c_str(), frames.size(), at(0.5), at(0.99), frames.empty() ? 0.0 : frames.back());
  if (out.empty()) std::fputs(json, stdout);
  else std::ofstream(out) << json;
  return status == 0 && !frames.empty() ? 0 : 1;
}
