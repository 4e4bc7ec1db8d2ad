#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "services/online/HttpClient.h"

namespace services::online {

// HttpClient on libcurl's multi interface: every transfer is an easy handle
// added to one multi handle, and Poll calls curl_multi_perform once, which
// does what the sockets allow at that moment and returns. Names are
// resolved by libcurl's own resolver thread, connections are non-blocking,
// and each transfer carries its own deadline, so a slow or silent server
// costs a frame nothing.
//
// libcurl's global set-up runs once per process, on the first client made.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void Send(HttpRequest request, Handler done) override;
  void Poll() override;
  std::size_t InFlight() const override { return transfers_.size() + finished_.size(); }

 private:
  struct Transfer;
  void* multi_ = nullptr;  // CURLM*
  std::map<void*, std::unique_ptr<Transfer>> transfers_;  // by CURL*
  // Transfers that ended without libcurl (they could not be started): they
  // are answered by the next Poll, never from inside Send.
  std::vector<std::unique_ptr<Transfer>> finished_;
};

}  // namespace services::online
