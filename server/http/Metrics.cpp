/*
 * Keeps running totals in maps behind one mutex and writes them out as Prometheus text. Each
 * counting method takes the lock, finds or creates the entry for its labels and updates it. Render
 * holds the same lock for its whole run, so a scrape sees no half-made update, and counting waits
 * until the text is built.
 */
#include "server/http/Metrics.h"

#include <fmt/format.h>

namespace server {

void Metrics::Histogram::Observe(double seconds) {
  // There is no break at the first match, so the buckets are stored cumulative. 0.03 s adds one to
  // the bound 0.05 and to each larger one; 12 s adds to none and shows only in count and sum.
  for (std::size_t i = 0; i < Bounds.size(); ++i)
    if (seconds <= Bounds[i]) ++buckets[i];
  ++count;
  sum += seconds;
}

void Metrics::CountRequest(const std::string& route, const std::string& method, int status, double seconds) {
  std::lock_guard lock(mutex_);
  // A new key starts at zero, so the first request with these labels makes it 1.
  ++requests_[{route, method, status}];
  latency_[route].Observe(seconds);
}

void Metrics::CountVerification(const std::string& outcome, double seconds) {
  std::lock_guard lock(mutex_);
  verifications_[outcome].Observe(seconds);
}

void Metrics::CountDatabaseError() {
  std::lock_guard lock(mutex_);
  ++databaseErrors_;
}

// The labels come ready-made and without braces, such as route="/x". They must not be empty, as a
// comma and the le label follow them in the bucket lines.
void Metrics::RenderHistogram(std::string& out, const std::string& name, const std::string& labels,
                              const Histogram& h) {
  // Buckets are cumulative: each counts every observation at or below its bound.
  for (std::size_t i = 0; i < Bounds.size(); ++i)
    out += fmt::format("{}_bucket{{{},le=\"{}\"}} {}\n", name, labels, Bounds[i], h.buckets[i]);
  // The +Inf bucket must equal the count, so it is printed from there rather than stored.
  out += fmt::format("{}_bucket{{{},le=\"+Inf\"}} {}\n", name, labels, h.count);
  out += fmt::format("{}_sum{{{}}} {}\n", name, labels, h.sum);
  out += fmt::format("{}_count{{{}}} {}\n", name, labels, h.count);
}

std::string Metrics::Render(const std::vector<Gauge>& gauges) const {
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP dropshaft_http_requests_total Requests answered, by route, method and status.\n";
  out += "# TYPE dropshaft_http_requests_total counter\n";
  for (const auto& [key, count] : requests_) {
    const auto& [route, method, status] = key;
    out += fmt::format("dropshaft_http_requests_total{{route=\"{}\",method=\"{}\",status=\"{}\"}} {}\n", route, method,
                       status, count);
  }
  out += "# HELP dropshaft_http_request_duration_seconds Time from a request's head to its answer written, by route.\n";
  out += "# TYPE dropshaft_http_request_duration_seconds histogram\n";
  for (const auto& [route, h] : latency_)
    RenderHistogram(out, "dropshaft_http_request_duration_seconds", fmt::format("route=\"{}\"", route), h);
  out += "# HELP dropshaft_verification_duration_seconds Time to replay one run, by outcome.\n";
  out += "# TYPE dropshaft_verification_duration_seconds histogram\n";
  for (const auto& [outcome, h] : verifications_)
    RenderHistogram(out, "dropshaft_verification_duration_seconds", fmt::format("outcome=\"{}\"", outcome), h);
  out += "# HELP dropshaft_database_errors_total Transactions the database failed (each answered 503).\n";
  out += "# TYPE dropshaft_database_errors_total counter\n";
  out += fmt::format("dropshaft_database_errors_total {}\n", databaseErrors_);
  // Each gauge brings its own HELP and TYPE lines, so a name should come only once in the list.
  for (const auto& g : gauges) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n{} {}\n", g.name, g.help, g.name, g.type, g.name, g.value);
  }
  return out;
}

}  // namespace server
