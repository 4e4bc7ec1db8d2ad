#pragma once

#include <memory>

#include "services/online/HttpClient.h"

namespace services::online {

// The network of the platform the game was built for: libcurl on a
// desktop, the browser's Fetch API in a page.
std::unique_ptr<HttpClient> MakePlatformHttpClient();

}  // namespace services::online
