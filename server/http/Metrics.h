#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace server {

// What /metrics shows, in Prometheus' text format: requests and their
// latency by route, verifications and their time by outcome, database
// errors. Gauges read at scrape time (the verification queue) are passed
// to Render. Safe to use from many threads.
class Metrics {
 public:
  void CountRequest(const std::string& route, const std::string& method, int status, double seconds);
  void CountVerification(const std::string& outcome, double seconds);
  void CountDatabaseError();

  // A value read at scrape time: a gauge, or a counter kept elsewhere.
  struct Gauge {
    std::string name;
    std::string help;
    double value = 0;
    const char* type = "gauge";
  };
  std::string Render(const std::vector<Gauge>& gauges) const;

 private:
  static constexpr std::array<double, 13> Bounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                    0.25,  0.5,    1,     2.5,  5,     10};
  struct Histogram {
    std::array<std::uint64_t, Bounds.size()> buckets{};
    std::uint64_t count = 0;
    double sum = 0;
    void Observe(double seconds);
  };
  static void RenderHistogram(std::string& out, const std::string& name, const std::string& labels,
                              const Histogram& h);

  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int>, std::uint64_t> requests_;  // route, method, status
  std::map<std::string, Histogram> latency_;                                     // by route
  std::map<std::string, Histogram> verifications_;                               // by outcome
  std::uint64_t databaseErrors_ = 0;
};

}  // namespace server
