#pragma once

namespace services {

// How a rewarded video ended.
enum class ShowResult {
  Failed,    // it could not be shown or broke off; no reward
  Skipped,   // the player closed it early; no reward
  Finished,  // watched to the end; reward the player
};

}  // namespace services
