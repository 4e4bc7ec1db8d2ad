#pragma once

#include <atomic>
#include <cstddef>

namespace engine {

// The lifetime class of a native container's storage. All kinds come from
// the heap; the kind says who frees it and when:
// - Temp: within the frame, on the main thread;
// - TempJob: handed to a job and freed by its owner once the job completed;
// - Persistent: for as long as the owner likes.
enum class Allocator { Temp, TempJob, Persistent };

namespace native_detail {
inline std::atomic<std::ptrdiff_t> liveContainers[3]{};

inline void CountCreated(Allocator kind) {
  liveContainers[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
}
inline void CountDisposed(Allocator kind) {
  liveContainers[static_cast<int>(kind)].fetch_sub(1, std::memory_order_relaxed);
}
}  // namespace native_detail

// Native containers of `kind` that were made and not yet Dispose()d. Storage
// is reclaimed when the last handle goes even without Dispose, but the
// container still counts here, so tests can catch an owner that forgets to
// free its job containers.
inline std::ptrdiff_t LiveNativeContainers(Allocator kind) {
  return native_detail::liveContainers[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

}  // namespace engine
