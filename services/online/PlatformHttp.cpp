/*
 * Picks the HTTP client at compile time, Fetch under Emscripten and curl elsewhere, so only the
 * chosen one's header is included.
 */
#include "services/online/PlatformHttp.h"

#ifdef __EMSCRIPTEN__
#include "services/online/FetchHttpClient.h"
#else
#include "services/online/CurlHttpClient.h"
#endif

namespace services::online {

std::unique_ptr<HttpClient> MakePlatformHttpClient() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<FetchHttpClient>();
#else
  return std::make_unique<CurlHttpClient>();
#endif
}

}  // namespace services::online
