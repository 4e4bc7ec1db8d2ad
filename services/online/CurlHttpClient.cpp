/*
 * Carries HTTP requests over libcurl without blocking the caller. Send puts each request in its
 * own Transfer, whose request body, header list, error buffer and response body libcurl uses in
 * place, and hands an easy handle to the shared multi handle. Poll moves the traffic, turns each
 * completed transfer into a response and calls the handlers last. A transfer that could not be
 * started skips libcurl and waits in finished_ for the same delivery.
 */
#include "services/online/CurlHttpClient.h"

#ifndef __EMSCRIPTEN__

#include <curl/curl.h>

#include <fmt/format.h>

#include <mutex>
#include <utility>

namespace services::online {

// Must keep its address while its easy handle lives: libcurl copies neither the request body nor
// the header list, and writes to `error` and `response.body` through pointers. Holding it by
// unique_ptr lets the containers pass it on without moving the object.
struct CurlHttpClient::Transfer {
  HttpRequest request;
  Handler done;
  HttpResponse response;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

namespace {

void GlobalSetUp() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


// Appends what arrives to the transfer's body; a body past the limit ends
// the transfer (returning less than was given makes libcurl stop).
struct BodySink {
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto& body = *static_cast<std::string*>(user);
    const std::size_t n = size * count;
    // Checked before the append, so the body never grows past the limit: with 10 bytes of room
    // left, a chunk of 10 is kept and one of 11 is refused. Poll sees the refusal as
    // CURLE_WRITE_ERROR.
    if (body.size() + n > HttpClient::MaxAnswerBytes) return 0;
    body.append(data, n);
    return n;
  }
};

}  // namespace

CurlHttpClient::CurlHttpClient() {
  GlobalSetUp();
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  auto* multi = static_cast<CURLM*>(multi_);
  // The order matters: each easy handle leaves the multi handle before it is cleaned up, the
  // transfers go only when no easy handle points into them, and the multi handle goes last.
  for (auto& [easy, transfer] : transfers_) {
    curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
    curl_easy_cleanup(static_cast<CURL*>(easy));
  }
  transfers_.clear();
  if (multi != nullptr) curl_multi_cleanup(multi);
}

void CurlHttpClient::Send(HttpRequest request, Handler done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  // The options below point into the transfer's own copy, since the parameter has been moved from.
  const HttpRequest& r = transfer->request;
  CURL* easy = multi_ != nullptr ? curl_easy_init() : nullptr;
  if (easy == nullptr) {
    transfer->response.error = "the network library could not start a transfer";
    finished_.push_back(std::move(transfer));
    return;
  }
  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  // Only the two web schemes: a server address from a setting must not be
  // able to read files or reach other protocols.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  const auto timeoutMs = static_cast<long>(r.timeoutSeconds * 1000.0);
  // libcurl takes a total timeout of 0 as no limit, so anything under a millisecond becomes 1:
  // 0.0004 s is cut to 0 and raised, while 10.0 s gives 10000.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodySink::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->response.body);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  if (r.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    // The explicit size lets a body with zero bytes in it go out whole.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
  }
  for (const auto& [name, value] : r.headers)
    transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
  // No "Expect: 100-continue" pause before a body.
  transfer->headers = curl_slist_append(transfer->headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    transfer->response.error = "the network library could not start a transfer";
    finished_.push_back(std::move(transfer));
    return;
  }
  // The easy handle is the key by which Poll finds the transfer again.
  transfers_.emplace(easy, std::move(transfer));
}

void CurlHttpClient::Poll() {
  // Handlers may Send: take what is due out first.
  std::vector<std::unique_ptr<Transfer>> due = std::move(finished_);
  finished_.clear();
  auto* multi = static_cast<CURLM*>(multi_);
  if (multi != nullptr && !transfers_.empty()) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // Handle and result are copied out first, because curl_multi_remove_handle invalidates the
      // message.
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      auto found = transfers_.find(easy);
      curl_multi_remove_handle(multi, easy);
      if (found == transfers_.end()) {
        curl_easy_cleanup(easy);
        continue;
      }
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      transfers_.erase(found);
      HttpResponse& response = transfer->response;
      if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        // A status outside 100 to 599 is turned into 0, so that Answered() is false for it.
        if (response.status < 100 || response.status > 599) {
          response.status = 0;
          response.error = "the server's answer had no valid status";
        }
      } else {
        response.status = 0;
        response.body.clear();
        response.error = code == CURLE_WRITE_ERROR ? "the answer was too large"
                         : transfer->error[0] != '\0' ? std::string(transfer->error)
                                                      : std::string(curl_easy_strerror(code));
      }
      curl_easy_cleanup(easy);
      due.push_back(std::move(transfer));
    }
  }
  // These transfers have left both containers by now, so a Send from a handler cannot disturb this
  // loop.
  for (auto& transfer : due)
    if (transfer->done) transfer->done(std::move(transfer->response));
}

}  // namespace services::online

#endif  // __EMSCRIPTEN__
