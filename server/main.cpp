// dropshaft-server: accounts, boards of verified runs, achievements and the
// browser build, over HTTP/1.1 on one address.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "game/clients/GPGSIds.h"
#include "server/api/Api.h"
#include "server/api/Json.h"
#include "server/core/Clock.h"
#include "server/core/VerificationWorkers.h"
#include "server/http/HttpServer.h"
#include "server/verify/ChildVerifier.h"

namespace {

// The verifier program, dropshaft-verify, beside this one.
std::string DefaultVerifier() {
  // Linux keeps /proc/self/exe as a link to the running binary, so the verifier is found whatever
  // the working directory. When the link cannot be read, the bare name is returned, and access()
  // in main then looks for it in the working directory, not along PATH.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "dropshaft-verify";
  return (self.parent_path() / "dropshaft-verify").string();
}

// The store of --routes, which opens no database.
class NoStore final : public server::Store {
 public:
  // Api needs a store to refer to even when only its routes are printed; work that tried to begin
  // a transaction here would end in a StoreError.
  std::unique_ptr<server::Transaction> Begin(bool) override { throw server::StoreError("no database"); }
  const char* Engine() const override { return "none"; }
};

// The scratch folders of servers that ended without removing theirs (a
// SIGKILL): named for a process that no longer exists, they hold nothing
// anyone needs.
void RemoveStaleScratch(const std::filesystem::path& folder) {
  // With an error code given, a folder that cannot be opened yields an end iterator, so the loop
  // does not run and startup goes on.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view Prefix = "dropshaft-server-";
    if (name.rfind(Prefix, 0) != 0 || name.size() == Prefix.size()) continue;
    const std::string digits = name.substr(Prefix.size());
    // What follows the prefix must be a plain process number: "dropshaft-server-4242" passes as
    // 4242, "dropshaft-server-old" is left alone. Nine digits at most keep the value within pid_t,
    // and std::stol from throwing.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it is
    // gone; EPERM means it runs under another user, so its folder stays.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

// Returns 2 when the verifier cannot be run, 1 when the store or the listener fails, and 0 after a
// clean stop or --routes. The order of the locals matters: they hold pointers and references to
// one another and are destroyed in reverse, so whatever is used must be declared before its user.
int main(int argc, char** argv) {
  CLI::App cli{"dropshaft-server: the online services of Dropshaft"};
  std::string data = "server-data";
  std::string database;
  server::HttpServerOptions http;
  std::string web;
  std::string verifier = DefaultVerifier();
  int workers = 2;
  std::size_t maxReplayBytes = 2u << 20;
  int maxRunMinutes = 60;
  server::VerifyLimits limits;
  // Shown to the user in MiB and kept in bytes: 512 on the command line becomes 536,870,912 after
  // parsing.
  std::uint64_t memoryMb = limits.memoryBytes >> 20u;
  std::string logLevel = "info";
  double ratePerAccount = 10;
  int boardCacheMs = 1000;
  bool listRoutes = false;
  // -1 means the option was not given, which the range check keeps a user from entering; 0 is a
  // real choice, so it could not serve as the mark.
  int writeGroups = -1;
  cli.add_option("--data", data, "folder of the SQLite database (default server-data)");
  // get_option throws for a name not yet registered, so --data has to be added before this line.
  cli.add_option("--database", database, "a PostgreSQL address, postgresql://…, instead of SQLite")
      ->excludes(cli.get_option("--data"));
  cli.add_option("--bind", http.bind, "address to listen on (default 127.0.0.1)");
  cli.add_option("--port", http.port, "port to listen on; 0 for any free one (default 8080)");
  cli.add_option("--web", web, "folder of the browser build served at / (default build-web/app when present)");
  cli.add_option("--verifier", verifier, "the program that replays a run and says whether it holds (default: dropshaft-verify beside this one)");
  cli.add_option("--workers", workers, "verification workers (default 2)")->check(CLI::Range(0, 64));
  cli.add_option("--threads", http.handlerThreads, "request handler threads; a writing request holds one until its group commits (default 32)")->check(CLI::Range(1, 256));
  cli.add_option("--io-threads", http.ioThreads, "connection threads (default 2)")->check(CLI::Range(1, 64));
  cli.add_option("--max-replay-bytes", maxReplayBytes, "largest replay accepted (default 2 MiB)");
  cli.add_option("--max-run-minutes", maxRunMinutes, "longest run accepted (default 60)")->check(CLI::Range(1, 120));
  cli.add_option("--verify-cpu-seconds", limits.cpuSeconds, "CPU ceiling of one verification (default 30)");
  cli.add_option("--verify-wall-seconds", limits.wallSeconds, "wall-clock ceiling of one verification (default 60)");
  cli.add_option("--verify-memory-mb", memoryMb, "address-space ceiling of one verification (default 512)");
  cli.add_option("--rate-per-address", http.ratePerAddress,
                 "requests a second one client address may make, twice that at once; 0: no limit (default 200)");
  cli.add_option("--rate-per-account", ratePerAccount,
                 "runs, achievement and name changes a second one account may make, five times that at once; "
                 "0: no limit (default 10)");
  cli.add_option("--board-cache-ms", boardCacheMs,
                 "how long a board's page is kept before it is read again; what other servers verified shows after "
                 "at most this (default 1000, 0: never kept)");
  cli.add_option("--write-groups", writeGroups,
                 "transactions committing writing requests at once, each holding every request that came meanwhile "
                 "(default 1 on SQLite, which writes one transaction at a time, 4 on PostgreSQL; 0: each request "
                 "commits alone)")
      ->check(CLI::Range(0, 64));
  cli.add_option("--log-level", logLevel, "debug, info (default), warn or error");
  cli.add_flag("--routes", listRoutes, "print every route (method and path) and exit");
  // The macro returns from main on a parse error and on --help, so nothing below runs in those
  // cases.
  CLI11_PARSE(cli, argc, argv);
  // Derived only after parsing, so that the burst follows the rate given: 200 a second allows 400
  // at once.
  http.burstPerAddress = http.ratePerAddress * 2;
  limits.memoryBytes = memoryMb << 20u;
  // The path is relative to the working directory. When it is absent, web stays empty and
  // StaticFiles::Enabled() is false.
  if (web.empty() && std::filesystem::is_directory("build-web/app")) web = "build-web/app";

  // The log goes to stderr, which leaves stdout to the route list and the listening line.
  auto logger = spdlog::stderr_logger_mt("server");
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %l %v", spdlog::pattern_time_type::utc);
  spdlog::set_default_logger(logger);
  spdlog::set_level(spdlog::level::from_str(logLevel));

  // Handled before the verifier check and the store, so the routes can be listed on a machine that
  // has neither.
  if (listRoutes) {
    NoStore none;
    server::Api api{.store = none, .runs = server::Runs{{}}, .achievements = server::Achievements{{}}};
    server::Router router;
    server::AddRoutes(router, api);
    for (const auto& route : router.Routes()) std::printf("%s %s\n", route.method.c_str(), route.pattern.c_str());
    return 0;
  }

  if (::access(verifier.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "dropshaft-server: the verifier %s cannot be run (--verifier)\n", verifier.c_str());
    return 2;
  }

  // Signals are taken by one thread only, the main one, which waits for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Must come before the first thread starts: threads inherit this mask, and one with SIGTERM
  // unblocked would let the default action kill the process instead of leaving the signal pending
  // for sigwait.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<server::Store> store;
  if (writeGroups < 0) writeGroups = database.empty() ? 1 : 4;
  // Around-me on a database across the network is read in groups (one
  // statement for many requests) by one reader of its own: one reader
  // gathers groups twice the size two would, and the database spent less
  // a request (at 5,000 req/s offered: 112 us against 160-181).
  const int readGroups = database.empty() ? 0 : 1;
  // One connection for each thread that may hold one, plus one more. With the defaults that is 32
  // + 2 + 1 + 0 + 1 = 36 on SQLite and 32 + 2 + 4 + 1 + 1 = 40 on PostgreSQL.
  const int connections = http.handlerThreads + workers + writeGroups + readGroups + 1;
  try {
    store = database.empty() ? server::OpenSqliteStore(data, connections)
                             : server::OpenPostgresStore(database, connections);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dropshaft-server: %s\n", e.what());
    return 1;
  }

  server::RunsOptions runsOptions;
  runsOptions.gameVersion = DROPSHAFT_SERVER_VERSION;
  runsOptions.maxReplayBytes = maxReplayBytes;
  // 60 seconds a minute at 60 frames a second: 60 minutes allow 216,000 frames.
  runsOptions.maxFrames = static_cast<std::int64_t>(maxRunMinutes) * 60 * 60;

  // Before the HTTP server, so that it outlives every request that waits on it.
  std::unique_ptr<server::GroupCommit> writes;
  // With --write-groups 0 this stays null, and Api receives the null pointer.
  if (writeGroups > 0) writes = std::make_unique<server::GroupCommit>(*store, server::GroupCommitOptions{.committers = writeGroups});

  std::unique_ptr<server::GroupReads> reads;
  if (readGroups > 0) reads = std::make_unique<server::GroupReads>(*store, server::GroupReadOptions{.readers = readGroups});

  server::Metrics metrics;
  server::RateLimiter perAccount(ratePerAccount, ratePerAccount * 5);
  server::ResponseCache boardPages{std::chrono::milliseconds(boardCacheMs)};
  // Api borrows the store, groups, metrics, limiter and cache declared above. Its two callbacks
  // are set further down, once the objects they call exist.
  server::Api api{.store = *store,
                  .writes = writes.get(),
                  .runs = server::Runs{runsOptions},
                  .boards = server::Boards{dropshaft::GPGSIds::leaderboard_top_score},
                  .achievements = server::Achievements{server::Achievements::GameCatalogue()},
                  .web = server::StaticFiles(web),
                  .metrics = &metrics,
                  .perAccount = &perAccount,
                  .boardPages = &boardPages,
                  .reads = reads.get()};

  RemoveStaleScratch(std::filesystem::temp_directory_path());
  // The name must keep the prefix and bare process number that RemoveStaleScratch looks for, or
  // folders left by a killed server would never be cleared.
  const auto scratch = std::filesystem::temp_directory_path() / fmt::format("dropshaft-server-{}", ::getpid());
  server::ChildVerifier child(verifier, scratch.string(), limits);
  server::VerificationOptions verifyOptions;
  verifyOptions.workers = workers;
  // The first callback replays a run in the child verifier and turns the result into a verdict;
  // the second is told each verdict and how long it took. Both capture locals by reference, so
  // those must outlive the workers.
  server::VerificationWorkers verification(
      *store, api.runs, [&child](std::string_view replay) { return server::VerificationWorkers::Judge(child.Verify(replay)); },
      verifyOptions, [&metrics, &boardPages](const server::Verdict& verdict, double seconds) {
        const char* outcome = verdict.outcome == server::Verdict::Outcome::Verified   ? "verified"
                              : verdict.outcome == server::Verdict::Outcome::Rejected ? "rejected"
                                                                                       : "retry";
        metrics.CountVerification(outcome, seconds);
        // A run this server put on a board shows at once.
        if (verdict.outcome == server::Verdict::Outcome::Verified) boardPages.Clear();
      });
  api.runQueued = [&verification] { verification.Wake(); };

  server::Router router;
  server::AddRoutes(router, api);

  server::HttpServer httpServer(
      http, router,
      [](int status, const char* code, const char* message) { return server::ErrorResponse(status, code, message); },
      [&metrics](const server::Exchange& e) {
        // A request that matched no route is counted under "-", and the others under the route's
        // pattern rather than the path asked for, which keeps the set of labels small.
        metrics.CountRequest(e.route ? e.route->pattern : "-", e.request->method, e.status, e.seconds);
        spdlog::info("request method={} route={} status={} ms={:.2f} bytes={} account={} peer={}",
                     e.request->method, e.route ? e.route->pattern : "-", e.status, e.seconds * 1000, e.bytesOut,
                     e.accountId.empty() ? "-" : e.accountId, e.request->peer);
      });
  // The server needs the router, which was built from api, so this link back can only be made now;
  // it is set before Start() lets requests in.
  api.openConnections = [&httpServer] { return httpServer.OpenConnections(); };
  try {
    httpServer.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dropshaft-server: %s\n", e.what());
    return 1;
  }
  // Started after the listener, so a port that cannot be bound ends the program before
  // verification begins.
  verification.Start();
  // The port is asked of the server, since --port 0 leaves the choice to the system.
  std::printf("dropshaft-server listening on http://%s:%u (%s)\n", http.bind.c_str(), httpServer.Port(),
              store->Engine());
  // Stdout is fully buffered when it is a pipe or a file, so without the flush a waiting parent
  // process would not see the line.
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  spdlog::info("stopping on signal {}: answering the requests under way", signal);
  // Requests are drained first, while the groups, store and workers they may use still run. The
  // workers stop next, and only then is the scratch folder of their verifier removed.
  httpServer.Drain(std::chrono::seconds(10));
  verification.Stop();
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  spdlog::info("stopped");
  return 0;
}
