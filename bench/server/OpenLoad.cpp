// dropshaft-openload: HTTP/1.1 requests offered at a fixed rate, whatever
// the server answers (an open loop), each request's latency counted from the
// moment it was due to be sent, not from when a free connection sent it. A
// closed loop (wrk: each connection sends again once answered) slows down
// with the server and measures the queue its own connections make
// (latency ≈ connections ÷ throughput); this measures what a client sending
// at the rate sees.
//
//   dropshaft-openload --url http://127.0.0.1:PORT/PATH --rate N --seconds S
//                      [--connections C] [--threads T] [--tokens FILE]
//
// Each connection sends on its own schedule, one request every C/N seconds,
// the connections' schedules spread evenly. A connection still waiting for
// an answer when its next request is due sends it as soon as the answer
// comes: that wait counts in the request's latency. --tokens: a file of
// session tokens, one a line; each request carries one picked at random
// as "Authorization: Bearer". Prints one line:
//   offered=N sent=N answered=N errors=N rate=R p50=… p90=… p99=… p999=… max=… (ms)
// A request not answered within 5 s of the run's end is an error, and
// counts as answered at the end of that wait in the percentiles.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string path = "/";
  double rate = 1000;
  double seconds = 10;
  int connections = 64;
  int threads = 2;
  std::vector<std::string> tokens;
};

struct Connection {
  int fd = -1;
  Clock::time_point nextDue;  // when this connection's next request is due
  Clock::time_point sentDue;  // when the request in flight was due
  bool waiting = false;
  std::string out;
  std::size_t outAt = 0;
  std::string in;
};

struct Result {
  std::vector<double> latencies;  // ms
  long sent = 0;
  long answered = 0;
  long errors = 0;
  long offered = 0;
};

int Connect(const Options& o) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(o.port));
  inet_pton(AF_INET, o.host.c_str(), &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string RequestText(const Options& o, std::mt19937& random) {
  std::string text = "GET " + o.path + " HTTP/1.1\r\nHost: " + o.host + "\r\n";
  if (!o.tokens.empty()) {
    std::uniform_int_distribution<std::size_t> pick(0, o.tokens.size() - 1);
    text += "Authorization: Bearer " + o.tokens[pick(random)] + "\r\n";
  }
  return text + "\r\n";
}

// How many bytes of `in` make one whole answer (0: not yet), and its status.
std::size_t WholeAnswer(const std::string& in, int& status) {
  const auto end = in.find("\r\n\r\n");
  if (end == std::string::npos) return 0;
  status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
  std::size_t length = 0;
  for (std::size_t at = in.find("\r\n"); at != std::string::npos && at < end; at = in.find("\r\n", at + 2)) {
    constexpr std::string_view Name = "content-length:";
    if (in.size() - at - 2 < Name.size()) break;
    bool same = true;
    for (std::size_t i = 0; i < Name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(in[at + 2 + i])) == Name[i];
    if (same) length = std::strtoul(in.c_str() + at + 2 + Name.size(), nullptr, 10);
  }
  return in.size() >= end + 4 + length ? end + 4 + length : 0;
}

// One thread's share: its connections, each on its own schedule.
void RunShare(const Options& o, int connections, double rate, Clock::time_point start, Clock::time_point stop,
              unsigned seed, Result& result) {
  std::mt19937 random(seed);
  const int epoll = epoll_create1(0);
  std::vector<Connection> list(static_cast<std::size_t>(connections));
  const Nanos interval{static_cast<long long>(1e9 * connections / rate)};
  for (int i = 0; i < connections; ++i) {
    auto& c = list[static_cast<std::size_t>(i)];
    c.fd = Connect(o);
    c.nextDue = start + interval * i / connections;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLET;
    event.data.u32 = static_cast<std::uint32_t>(i);
    if (c.fd >= 0) epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &event);
  }
  result.latencies.reserve(static_cast<std::size_t>(rate * std::chrono::duration<double>(stop - start).count() * 1.1));
  const auto give_up = stop + std::chrono::seconds(5);
  const auto flush = [&](Connection& c) {
    while (c.outAt < c.out.size()) {
      const ssize_t n = send(c.fd, c.out.data() + c.outAt, c.out.size() - c.outAt, MSG_NOSIGNAL);
      if (n <= 0) return;
      c.outAt += static_cast<std::size_t>(n);
    }
  };
  std::vector<epoll_event> events(static_cast<std::size_t>(connections));
  char buffer[64 * 1024];
  for (;;) {
    const auto now = Clock::now();
    bool anyWaiting = false;
    Clock::time_point soonest = give_up;
    for (auto& c : list) {
      if (c.fd < 0) continue;
      if (!c.waiting && c.nextDue < stop) {
        if (c.nextDue <= now) {
          c.sentDue = c.nextDue;
          c.nextDue += interval;
          c.waiting = true;
          c.out = RequestText(o, random);
          c.outAt = 0;
          ++result.sent;
          flush(c);
        } else {
          soonest = std::min(soonest, c.nextDue);
        }
      }
      anyWaiting = anyWaiting || c.waiting;
    }
    const bool moreToSend = std::any_of(list.begin(), list.end(), [&](const Connection& c) {
      return c.fd >= 0 && c.nextDue < stop;
    });
    if (!moreToSend && !anyWaiting) break;
    if (now >= give_up) break;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count();
    const int n = epoll_wait(epoll, events.data(), connections, static_cast<int>(std::clamp<long long>(wait, 0, 50)));
    for (int k = 0; k < n; ++k) {
      auto& c = list[events[static_cast<std::size_t>(k)].data.u32];
      if (c.fd < 0) continue;
      if (events[static_cast<std::size_t>(k)].events & EPOLLOUT) flush(c);
      for (;;) {
        const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
          c.in.append(buffer, static_cast<std::size_t>(got));
          continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
          // The server closed it: whatever was in flight failed; open again.
          if (c.waiting) {
            ++result.errors;
            c.waiting = false;
          }
          epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
          close(c.fd);
          c.in.clear();
          c.fd = Connect(o);
          epoll_event event{};
          event.events = EPOLLIN | EPOLLOUT | EPOLLET;
          event.data.u32 = events[static_cast<std::size_t>(k)].data.u32;
          if (c.fd >= 0) epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &event);
        }
        break;
      }
      int status = 0;
      while (c.waiting) {
        const std::size_t size = WholeAnswer(c.in, status);
        if (size == 0) break;
        const auto done = Clock::now();
        c.in.erase(0, size);
        c.waiting = false;
        ++result.answered;
        if (status != 200) ++result.errors;
        result.latencies.push_back(std::chrono::duration<double, std::milli>(done - c.sentDue).count());
      }
    }
  }
  for (auto& c : list) {
    if (c.waiting) {
      ++result.errors;
      result.latencies.push_back(std::chrono::duration<double, std::milli>(give_up - c.sentDue).count());
    }
    if (c.fd >= 0) close(c.fd);
  }
  close(epoll);
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return NAN;
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size()))) - 1;
  return sorted[std::min(at, sorted.size() - 1)];
}

int Usage() {
  std::fprintf(stderr,
               "usage: dropshaft-openload --url http://127.0.0.1:PORT/PATH --rate N --seconds S "
               "[--connections C] [--threads T] [--tokens FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--url") {
      constexpr std::string_view Scheme = "http://";
      if (value.rfind(Scheme, 0) != 0) return Usage();
      const auto slash = value.find('/', Scheme.size());
      const std::string authority = value.substr(Scheme.size(), slash - Scheme.size());
      const auto colon = authority.find(':');
      if (colon == std::string::npos) return Usage();
      o.host = authority.substr(0, colon);
      o.port = std::atoi(authority.c_str() + colon + 1);
      o.path = slash == std::string::npos ? "/" : value.substr(slash);
    } else if (name == "--rate") {
      o.rate = std::atof(value.c_str());
    } else if (name == "--seconds") {
      o.seconds = std::atof(value.c_str());
    } else if (name == "--connections") {
      o.connections = std::atoi(value.c_str());
    } else if (name == "--threads") {
      o.threads = std::atoi(value.c_str());
    } else if (name == "--tokens") {
      std::ifstream file(value);
      for (std::string line; std::getline(file, line);)
        if (!line.empty()) o.tokens.push_back(line);
      if (o.tokens.empty()) return Usage();
    } else {
      return Usage();
    }
  }
  if ((argc - 1) % 2 != 0 || o.port <= 0 || o.rate <= 0 || o.seconds <= 0 || o.threads < 1 ||
      o.connections < o.threads)
    return Usage();

  const auto start = Clock::now() + std::chrono::milliseconds(200);  // every connection made first
  const auto stop = start + Nanos{static_cast<long long>(o.seconds * 1e9)};
  std::vector<Result> results(static_cast<std::size_t>(o.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    const int share = o.connections / o.threads + (t < o.connections % o.threads ? 1 : 0);
    const double rate = o.rate * share / o.connections;
    threads.emplace_back([&, t, share, rate] {
      RunShare(o, share, rate, start, stop, 7919u * static_cast<unsigned>(t + 1), results[static_cast<std::size_t>(t)]);
    });
  }
  for (auto& t : threads) t.join();
  Result all;
  for (auto& r : results) {
    all.latencies.insert(all.latencies.end(), r.latencies.begin(), r.latencies.end());
    all.sent += r.sent;
    all.answered += r.answered;
    all.errors += r.errors;
  }
  std::sort(all.latencies.begin(), all.latencies.end());
  const long offered = std::lround(o.rate * o.seconds);
  std::printf("offered=%ld sent=%ld answered=%ld errors=%ld rate=%.1f p50=%.3f p90=%.3f p99=%.3f p999=%.3f max=%.3f\n",
              offered, all.sent, all.answered, all.errors, static_cast<double>(all.answered) / o.seconds,
              Percentile(all.latencies, 0.50), Percentile(all.latencies, 0.90), Percentile(all.latencies, 0.99),
              Percentile(all.latencies, 0.999), all.latencies.empty() ? NAN : all.latencies.back());
  return 0;
}
