/*
 * Carries HTTP requests through the browser's Fetch API. Send releases a Transfer to the browser
 * as the fetch's user data; when the fetch ends, Finished takes it back, fills in the response and
 * queues it in Shared, from where Poll hands it to its handler. The running count and the finished
 * queue live in Shared, so that a callback can tell through a weak pointer whether the client
 * still exists.
 */
#include "services/online/FetchHttpClient.h"

#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <utility>

namespace services::online {

struct FetchHttpClient::Transfer {
  HttpRequest request;
  Handler done;
  HttpResponse response;
  std::vector<const char*> headerList;  // name, value, ..., nullptr: views of `request.headers`
  std::weak_ptr<Shared> owner;
};

// Held strongly by the client alone; transfers hold it weakly, so it dies with the client.
// `running` counts fetches in the browser's hands, and each one that ends moves from there to
// `finished`.
struct FetchHttpClient::Shared {
  std::size_t running = 0;
  std::vector<std::unique_ptr<Transfer>> finished;
};

namespace {

void Finished(emscripten_fetch_t* fetch, bool succeeded) {
  std::unique_ptr<FetchHttpClient::Transfer> transfer(static_cast<FetchHttpClient::Transfer*>(fetch->userData));
  auto owner = transfer->owner.lock();
  HttpResponse& response = transfer->response;
  const int status = fetch->status;
  // emscripten_fetch reports a status such as 404 through onerror too. With readyState 4 (done)
  // that is still a whole answer, so it keeps its status and body.
  if (status >= 100 && status <= 599 && (succeeded || fetch->readyState == 4)) {
    response.status = status;
    if (fetch->numBytes > HttpClient::MaxAnswerBytes) {
      response.status = 0;
      response.error = "the answer was too large";
    } else if (fetch->data != nullptr && fetch->numBytes > 0) {
      response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
  } else {
    response.error = "the server could not be reached or did not answer in time";
  }
  // Closing frees fetch->data, so the body has to be copied out before this.
  emscripten_fetch_close(fetch);
  if (!owner) return;  // the client is gone; nobody is waiting
  --owner->running;
  owner->finished.push_back(std::move(transfer));
}

void Succeeded(emscripten_fetch_t* fetch) { Finished(fetch, true); }
void Failed(emscripten_fetch_t* fetch) { Finished(fetch, false); }

}  // namespace

FetchHttpClient::FetchHttpClient() : shared_(std::make_shared<Shared>()) {}

FetchHttpClient::~FetchHttpClient() = default;

std::size_t FetchHttpClient::InFlight() const { return shared_->running + shared_->finished.size(); }

void FetchHttpClient::Send(HttpRequest request, Handler done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  transfer->owner = shared_;
  for (const auto& [name, value] : transfer->request.headers) {
    transfer->headerList.push_back(name.c_str());
    transfer->headerList.push_back(value.c_str());
  }
  transfer->headerList.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // emscripten_fetch_attr_init has zeroed the structure, so copying at most one byte less than the
  // array leaves the name terminated.
  std::strncpy(attr.requestMethod, transfer->request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = &Succeeded;
  attr.onerror = &Failed;
  attr.requestHeaders = transfer->headerList.data();
  const double ms = transfer->request.timeoutSeconds * 1000.0;
  attr.timeoutMSecs = ms > 1.0 ? static_cast<unsigned long>(ms) : 1ul;
  if (transfer->request.method != "GET") {
    attr.requestData = transfer->request.body.data();
    attr.requestDataSize = transfer->request.body.size();
  }
  // From here the callback owns the transfer. Its strings and header list must stay put until the
  // fetch ends, as the attributes point into them.
  Transfer* raw = transfer.release();
  attr.userData = raw;
  ++shared_->running;
  // The browser calls back later, from its event loop, never from here.
  if (emscripten_fetch(&attr, raw->request.url.c_str()) == nullptr) {
    --shared_->running;
    // No fetch exists to give the transfer back, so ownership is taken again here and the failure
    // waits for Poll like any answer.
    std::unique_ptr<Transfer> failed(raw);
    failed->response.error = "the browser refused to start the request";
    shared_->finished.push_back(std::move(failed));
  }
}

void FetchHttpClient::Poll() {
  auto due = std::move(shared_->finished);
  shared_->finished.clear();
  for (auto& transfer : due)
    if (transfer->done) transfer->done(std::move(transfer->response));
}

}  // namespace services::online

#endif  // __EMSCRIPTEN__
