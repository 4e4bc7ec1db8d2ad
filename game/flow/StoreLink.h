#pragma once

#include <string>
#include <string_view>

namespace dropshaft {

// The store page the download panel links to: a setting with a default,
// overridden by the environment variable DROPSHAFT_STORE_URL when it is set
// and not empty.
struct StoreLink {
  static constexpr std::string_view defaultUrl = "https://play.google.com/store/apps/details?id=com.velmora.dunmere";
  static constexpr const char* environmentVariable = "DROPSHAFT_STORE_URL";

  // Read each time, so a changed environment takes effect at the next click.
  static std::string Url();
};

}  // namespace dropshaft
