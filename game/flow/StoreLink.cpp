/*
 * Picks the store link afresh on each call and returns it as an owned string.
 */
#include "game/flow/StoreLink.h"

#include <cstdlib>

namespace dropshaft {

std::string StoreLink::Url() {
  const char* configured = std::getenv(environmentVariable);
  if (configured != nullptr && *configured != '\0') return configured;
  return std::string(defaultUrl);
}

}  // namespace dropshaft
