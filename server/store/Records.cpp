#include "server/store/Records.h"

namespace server {

const char* RunStatusName(RunStatus status) {
  switch (status) {
    case RunStatus::Pending: return "pending";
    case RunStatus::Verified: return "verified";
    case RunStatus::Rejected: return "rejected";
  }
  return "pending";
}

}  // namespace server
